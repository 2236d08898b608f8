#include "library/hot_cues.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>

namespace vaskel::library {

namespace {

constexpr std::size_t kHeaderSize = 4;  // not read
constexpr std::size_t kCountSize = 8;
constexpr std::size_t kLabelLengthSize = 1;
constexpr std::size_t kPositionSize = 8;
constexpr std::size_t kColourSize = 4;
constexpr std::size_t kMaxLabelLength = 255;
// No accepted block needs more inflated bytes than these: the count and 32
// records with the longest labels.
constexpr std::size_t kBytesThatMatter =
    kCountSize +
    kMaxCueRecords * (kLabelLengthSize + kMaxLabelLength + kPositionSize + kColourSize);
constexpr std::size_t kScratchSize = 16 * 1024;
static_assert(kMaxInflatedQuickCues >= kBytesThatMatter);
// What zlib allocates for one inflate stream: its state (about 7 KiB) and
// the 32 KiB window.
constexpr std::size_t kInflateArenaSize = 64 * 1024;

std::uint64_t big_endian(const std::uint8_t* bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) value = (value << CHAR_BIT) | bytes[i];
  return value;
}

// A fixed block that zlib's allocations come from, freed as a whole: a
// catalog inflates one blob per track, and a heap allocation of the window
// for each costs more than the inflating.
class InflateArena {
 public:
  static voidpf allocate(voidpf self, uInt items, uInt size) {
    return static_cast<InflateArena*>(self)->take(std::size_t{items} * size);
  }
  static void release(voidpf, voidpf) {}

 private:
  void* take(std::size_t size) {
    constexpr std::size_t kAlignment = alignof(std::max_align_t);
    const std::size_t start = (used_ + kAlignment - 1) / kAlignment * kAlignment;
    if (start > bytes_.size() || size > bytes_.size() - start) return Z_NULL;  // inflate fails
    used_ = start + size;
    return bytes_.data() + start;
  }

  alignas(std::max_align_t) std::array<std::uint8_t, kInflateArenaSize> bytes_;
  std::size_t used_ = 0;
};

// Owns a zlib inflate stream.
class Inflater {
 public:
  explicit Inflater(std::span<const std::uint8_t> input) {
    stream_.next_in = const_cast<Bytef*>(input.data());  // zlib never writes its input
    stream_.avail_in = static_cast<uInt>(input.size());
    stream_.zalloc = &InflateArena::allocate;
    stream_.zfree = &InflateArena::release;
    stream_.opaque = &arena_;
    ready_ = inflateInit(&stream_) == Z_OK;
  }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates the stream to its end, the first bytes into `kept` (how many
  // is returned), the rest into a scratch buffer and dropped, so that the
  // stream is still checked whole. None on a damaged stream, and on one
  // that inflates to more than `limit` bytes in all.
  std::optional<std::size_t> inflate_keeping(std::span<std::uint8_t> kept, std::size_t limit) {
    if (!ready_) return std::nullopt;
    std::array<std::uint8_t, kScratchSize> scratch;
    std::size_t kept_size = 0;
    std::size_t total = 0;
    while (true) {
      const bool keeping = kept_size < kept.size();
      std::uint8_t* out = keeping ? kept.data() + kept_size : scratch.data();
      // One byte past the limit is room enough to tell that it is crossed.
      const std::size_t room =
          std::min(keeping ? kept.size() - kept_size : scratch.size(), limit + 1 - total);
      stream_.next_out = out;
      stream_.avail_out = static_cast<uInt>(room);
      const int rc = inflate(&stream_, Z_NO_FLUSH);
      const std::size_t produced = room - stream_.avail_out;
      if (keeping) kept_size += produced;
      total += produced;
      if (total > limit) return std::nullopt;
      if (rc == Z_STREAM_END) return kept_size;
      // No progress with room left: when all input is used up, the
      // stream ends early and what it gave counts.
      if (rc == Z_BUF_ERROR) return stream_.avail_in == 0 ? std::optional(kept_size) : std::nullopt;
      if (rc != Z_OK) return std::nullopt;
    }
  }

 private:
  InflateArena arena_;
  z_stream stream_{};
  bool ready_ = false;
};

bool is_set_position(double position) { return std::isfinite(position) && !(position < 0); }

}  // namespace

std::uint64_t count_hot_cues(std::optional<std::span<const std::uint8_t>> quick_cues) {
  if (!quick_cues || quick_cues->size() < kHeaderSize) return 0;
  const std::span<const std::uint8_t> stream = quick_cues->subspan(kHeaderSize);
  // A BLOB never exceeds SQLite's length limit of 2^31 - 1 bytes, so one
  // zlib input count holds it.
  std::array<std::uint8_t, kBytesThatMatter> data;
  const auto inflated = Inflater(stream).inflate_keeping(data, kMaxInflatedQuickCues);
  if (!inflated || *inflated < kCountSize) return 0;
  // Only the kept bytes are known; past them no record of an accepted
  // count can reach, so they stand for the whole inflated length.
  const std::size_t size = *inflated;

  const std::uint64_t records = big_endian(data.data());
  if (records == 0 || records > kMaxCueRecords) return 0;
  std::uint64_t set = 0;
  std::size_t offset = kCountSize;
  for (std::uint64_t record = 0; record < records; ++record) {
    if (offset >= size) return 0;
    const std::size_t label_length = data[offset];
    const std::size_t record_size = kLabelLengthSize + label_length + kPositionSize + kColourSize;
    if (record_size > size - offset) return 0;
    const double position =
        std::bit_cast<double>(big_endian(data.data() + offset + kLabelLengthSize + label_length));
    if (is_set_position(position)) ++set;
    offset += record_size;
  }
  return set;
}

}  // namespace vaskel::library
