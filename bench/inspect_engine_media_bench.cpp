// How long the inspection of a large real-schema library takes: the
// library's open screen waits for it, and the playlist writer runs it
// again before every write.
//
//   inspect_engine_media_bench [MEDIA-ROOT]
//
// Without a media root a library of 100,000 tracks, 5,000 playlists and
// 300,000 entries is made in a temporary folder first (and removed after).
// Prints the time of each of three inspections through the command table.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "library/media_inspection.hpp"
#include "support/bench_process.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vaskel;
  if (!bench::prepare_bench_process()) return 2;
  fs::path root;
  fs::path made;
  if (argc > 1) {
    root = argv[1];
  } else {
    std::string pattern = (fs::temp_directory_path() / "vaskel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 2;
    made = root = pattern;
    const auto started = Clock::now();
    auto library = bench::make_synthetic_library(root, bench::SyntheticLibrarySize{});
    if (!library) {
      std::cerr << library.error().message << '\n';
      fs::remove_all(made);
      return 1;
    }
    std::printf("generated %s in %.2f s (%.1f MB)\n", library->string().c_str(), seconds_since(started),
                static_cast<double>(fs::file_size(*library)) / 1e6);
  }

  int status = 0;
  for (int run = 1; run <= 3; ++run) {
    const auto started = Clock::now();
    auto inspection = library::inspect_engine_media(root);
    const std::string json = inspection ? compact_json(OrderedJson(*inspection)) : std::string();
    const double elapsed = seconds_since(started);
    if (!inspection) {
      std::cerr << inspection.error().message << '\n';
      status = 1;
      break;
    }
    std::printf("inspect_engine_media run %d: %.3f s (editable %s, tracks %lld, %zu bytes of JSON)\n",
                run, elapsed, inspection->editable ? "true" : "false",
                static_cast<long long>(inspection->track_count.value_or(-1)), json.size());
  }
  if (!made.empty()) fs::remove_all(made);
  return status;
}
