// The complete backup of a library of many small files: its peak memory
// above the process's base and its time beside zip's, measured in the same
// run:
//
//   backup_many_files_bench [--against=VASKEL-INVOKE] [FILES...]
//
// For each number of files (10,000, 100,000 and 300,000 unless told) makes a
// library in a temporary folder, removed after: a real-schema m.db of 1,000
// tracks and the files, 1 KiB of pseudo-random bytes each, in one flat
// Music folder. Then three rounds, in turn: this build's
// create_backup_archive in complete mode (vaskel-invoke, a process of its
// own), the other build's when given, and `zip -0 -r -q` of the whole
// folder followed by `sync` (the command syncs its archive, zip does not).
// Every run starts after a sync and has its archive removed after. The best
// time of each counts, and the largest peak. The base is the peak of the
// same vaskel-invoke refusing a folder without a library. The goals: at
// most 64 MiB above the base, and no slower than zip -0 -r with its sync.
// Prints each run, the host's load and cores, and PASS or FAIL per goal;
// exits 1 on a FAIL.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/backup_bench_library.hpp"
#include "support/bench_process.hpp"
#include "support/host_load.hpp"
#include "support/invoke_runs.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using vaskel::bench::Run;

constexpr std::size_t kFileBytes = 1024;
constexpr double kMostMebibytesAboveBase = 64;
constexpr int kRounds = 3;

struct Side {
  std::string name;
  fs::path invoke;
  Run best{std::numeric_limits<double>::max(), 0};
};

void keep_best(Run& best, const Run& run) {
  best.seconds = std::min(best.seconds, run.seconds);
  best.peak_kilobytes = std::max(best.peak_kilobytes, run.peak_kilobytes);
}

// The library of `files` small files under `root`.
void make_library(const fs::path& root, std::uint64_t files) {
  vaskel::bench::SyntheticLibrarySize size;
  size.tracks = 1000;
  size.playlists = 10;
  size.entries = 1000;
  if (auto made = vaskel::bench::make_synthetic_library(root, size); !made) {
    throw std::runtime_error(made.error().message);
  }
  fs::create_directories(root / "Music");
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  std::string bytes(kFileBytes, '\0');
  for (std::uint64_t i = 0; i < files; ++i) {
    for (char& byte : bytes) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      byte = static_cast<char>(state >> 56);
    }
    std::ofstream(root / "Music" / ("Artist " + std::to_string(i % 871) + " - Track " + std::to_string(i) + ".mp3"),
                  std::ios::binary)
        << bytes;
  }
}

long base_kilobytes(const fs::path& invoke, const fs::path& work) {
  const fs::path empty = work / "no-library";
  fs::create_directories(empty);
  const std::string args = nlohmann::json{{"root", empty.string()},
                                          {"destination", (work / "x.vaskel-backup").string()},
                                          {"mode", "complete"}}
                               .dump();
  const auto refused = vaskel::bench::run_program_to_its_end({invoke.string(), "create_backup_archive", args}, work);
  return refused.run.peak_kilobytes;
}

bool measure(const std::vector<Side>& given, std::uint64_t files, const fs::path& work) {
  std::vector<Side> sides = given;
  const fs::path root = work / "drive";
  make_library(root, files);
  const std::uint64_t bytes = vaskel::bench::folder_bytes(root);
  std::printf("== %llu files, %.1f MB in all\n", static_cast<unsigned long long>(files), bytes / 1e6);
  const fs::path archive = work / "archive.vaskel-backup";
  const fs::path zip_archive = work / "archive.zip";
  Run zip_best{std::numeric_limits<double>::max(), 0};
  for (int round = 1; round <= kRounds; ++round) {
    for (Side& side : sides) {
      const std::string args =
          nlohmann::json{{"root", root.string()}, {"destination", archive.string()}, {"mode", "complete"}}.dump();
      const Run run = vaskel::bench::run_program({side.invoke.string(), "create_backup_archive", args}, work);
      fs::remove(archive);
      std::printf("  round %d: %s %.2f s, %.1f MiB peak\n", round, side.name.c_str(), run.seconds,
                  run.peak_kilobytes / 1024.0);
      keep_best(side.best, run);
    }
    // One shell runs both, so that the sync is timed with zip's writes.
    const Run zip = vaskel::bench::run_program(
        {"sh", "-c", "zip -q -0 -r \"$0\" . && sync", zip_archive.string()}, root);
    fs::remove(zip_archive);
    std::printf("  round %d: zip -0 -r and sync %.2f s, %.1f MiB peak\n", round, zip.seconds,
                zip.peak_kilobytes / 1024.0);
    keep_best(zip_best, zip);
  }
  vaskel::bench::print_host();
  bool met = true;
  for (const Side& side : sides) {
    const double above = (side.best.peak_kilobytes - base_kilobytes(side.invoke, work)) / 1024.0;
    const bool small = above <= kMostMebibytesAboveBase;
    const bool fast = side.best.seconds <= zip_best.seconds;
    std::printf("  %s: %.1f MiB above its base (goal at most %.0f: %s); %.2f s beside zip -0 -r and sync %.2f s, "
                "%.2fx (goal at most 1: %s); zip's peak %.1f MiB\n",
                side.name.c_str(), above, kMostMebibytesAboveBase, small ? "PASS" : "FAIL", side.best.seconds,
                zip_best.seconds, side.best.seconds / zip_best.seconds, fast ? "PASS" : "FAIL",
                zip_best.peak_kilobytes / 1024.0);
    // Only this build's figures decide.
    if (&side == &sides.front()) met = small && fast;
  }
  fs::remove_all(root);
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (!vaskel::bench::prepare_bench_process()) return 2;
  std::vector<Side> sides{{"this build", vaskel::bench::invoke_program()}};
  std::vector<std::uint64_t> counts;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--against=")) {
      sides.push_back({"other build", fs::absolute(argument.substr(10))});
    } else {
      counts.push_back(std::strtoull(argv[i], nullptr, 10));
    }
  }
  if (counts.empty()) counts = {10'000, 100'000, 300'000};
  const fs::path work = vaskel::bench::make_work_folder("vaskel-backup-files-bench");
  int status = 0;
  try {
    bool met = true;
    for (const std::uint64_t files : counts) met &= measure(sides, files, work);
    std::printf("%s\n", met ? "PASS" : "FAIL");
    status = met ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "backup_many_files_bench: " << error.what() << '\n';
    status = 2;
  }
  fs::remove_all(work);
  return status;
}
