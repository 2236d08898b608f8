// What one hostile hot-cue block costs the catalog: a quickCues blob of a
// few megabytes whose stream inflates to 4 GiB, counted by count_hot_cues,
// beside an Engine DJ block of eight cues and, as the anchor, zlib inflating
// the hostile stream to its end through a 16 KiB buffer (what reading the
// whole stream costs).
//
//   hot_cues_bench [GIBIBYTES]
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "library/hot_cues.hpp"
#include "support/quick_cues.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The seconds `count_hot_cues` takes per call, over `runs` calls.
double count_seconds(const vaskel::testing::Bytes& blob, int runs, std::uint64_t& cues) {
  const auto start = Clock::now();
  for (int run = 0; run < runs; ++run) cues = vaskel::library::count_hot_cues(std::span<const std::uint8_t>(blob));
  return seconds_since(start) / runs;
}

// zlib through the whole stream after the blob's 4-byte prefix; the bytes
// it gave, or 0 on a damaged stream.
std::uint64_t inflate_all(const vaskel::testing::Bytes& blob) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return 0;
  stream.next_in = const_cast<Bytef*>(blob.data() + 4);
  stream.avail_in = static_cast<uInt>(blob.size() - 4);
  std::array<std::uint8_t, 16 * 1024> buffer;
  std::uint64_t total = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    stream.next_out = buffer.data();
    stream.avail_out = buffer.size();
    rc = inflate(&stream, Z_NO_FLUSH);
    total += buffer.size() - stream.avail_out;
  }
  inflateEnd(&stream);
  return rc == Z_STREAM_END ? total : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t gibibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 4;
  const vaskel::testing::Bytes engine = vaskel::testing::engine_quick_cues({0, 44100, -1, -1, 882000, -1, -1, -1});
  const vaskel::testing::Bytes records = vaskel::testing::cue_data(3, {{"A", 1.0}, {"B", 2.0}, {"C", -1.0}});
  std::printf("making a blob inflating to %llu GiB...\n", static_cast<unsigned long long>(gibibytes));
  const vaskel::testing::Bytes bomb = vaskel::testing::zlib_bomb_blob(records, (gibibytes << 30) - records.size());

  std::uint64_t cues = 0;
  const double engine_seconds = count_seconds(engine, 10000, cues);
  std::printf("Engine DJ block, %zu bytes:       count_hot_cues %.2f us (%llu cues)\n", engine.size(),
              engine_seconds * 1e6, static_cast<unsigned long long>(cues));
  const double bomb_seconds = count_seconds(bomb, 1000, cues);
  std::printf("hostile block, %zu bytes: count_hot_cues %.2f us (%llu cues)\n", bomb.size(), bomb_seconds * 1e6,
              static_cast<unsigned long long>(cues));
  const auto start = Clock::now();
  const std::uint64_t inflated = inflate_all(bomb);
  std::printf("anchor: zlib inflating it whole:          %.2f s (%llu bytes)\n", seconds_since(start),
              static_cast<unsigned long long>(inflated));
  return 0;
}
