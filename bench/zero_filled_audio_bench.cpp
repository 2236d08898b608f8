// Time of an import preview whose one matched track's audio file is 256 MB
// of zeros (what an interrupted copy or an unsafe eject leaves), run as the
// page runs it: the preview_playlist_import command through vaskel-invoke.
// The anchor, measured in the same run, is the same preview while the file
// is the small MPEG file the library was made with. The goal is 2 s.
//
//   zero_filled_audio_bench
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/invoke_runs.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;

constexpr double kGoalSeconds = 2;
constexpr std::uintmax_t kZeroFileBytes = std::uintmax_t{256} << 20;

double preview_seconds(const fs::path& invoke, const fs::path& root, const fs::path& list,
                       const fs::path& work) {
  const std::string args = bench::preview_arguments(root, list, false).dump();
  return bench::run_program({invoke.string(), "preview_playlist_import", args}, work).seconds;
}

int run(const fs::path& work) {
  const fs::path invoke = bench::invoke_program();
  const fs::path root = work / "drive";
  const auto audio = bench::make_one_track_library(root, "A", "B");
  if (!audio) {
    std::cerr << audio.error().message << '\n';
    return 1;
  }
  const fs::path list = work / "list.txt";
  std::ofstream(list, std::ios::binary) << "A - B\n";
  const auto measure = [&](const char* name) {
    double slowest = 0;
    for (int round = 1; round <= 2; ++round) {
      const double seconds = preview_seconds(invoke, root, list, work);
      std::printf("%-34s round %d: %.2f s\n", name, round, seconds);
      std::fflush(stdout);
      slowest = std::max(slowest, seconds);
    }
    return slowest;
  };
  measure("a small MPEG file (anchor)");
  // Zeros throughout, as the file system gives them for a hole.
  fs::resize_file(*audio, 0);
  fs::resize_file(*audio, kZeroFileBytes);
  const double zeros = measure("256 MB of zeros");
  const bool within = zeros < kGoalSeconds;
  std::printf("%s: the preview with the zero-filled file under %.0f s\n", within ? "PASS" : "FAIL",
              kGoalSeconds);
  return within ? 0 : 1;
}

}  // namespace

int main() {
  return bench::run_bench_in_work_folder("zero_filled_audio_bench", "vaskel-zero-audio-bench", run);
}
