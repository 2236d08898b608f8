// How fast backup archives are written, measured beside the zip tool doing
// the same work on the same files in the same run:
//
//   backup_archive_bench [AUDIO-MEGABYTES [DATABASE-TRACKS]]
//
// Makes one library in a temporary folder (removed afterwards): a
// real-schema m.db of DATABASE-TRACKS tracks (220,000 unless told, about
// 200 MB) and AUDIO-MEGABYTES of audio-sized files of random bytes (2,000
// unless told). Then, three rounds, alternating:
//   - complete mode: the create_backup_archive command (vaskel-invoke, a
//     process of its own) against `zip -0 -r` of the whole folder;
//   - database mode: the same command against `zip -r` of Database2.
// Every run starts after a sync, writes its archive beside the library and
// has it removed after. The best time of each counts; the targets are a
// complete archive at no less than 0.9 times zip's throughput with a peak
// of under 50 MB resident, and a database archive no slower than zip.
// Prints each run and a PASS or FAIL line per target; exits 1 on a FAIL.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/backup_bench_library.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vaskel::bench::Run;
using vaskel::bench::run_program;

struct Comparison {
  const char* name;
  Run ours{std::numeric_limits<double>::max(), 0};
  Run zip{std::numeric_limits<double>::max(), 0};
};

void keep_best(Run& best, const Run& run) {
  best.seconds = std::min(best.seconds, run.seconds);
  best.peak_kilobytes = std::max(best.peak_kilobytes, run.peak_kilobytes);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vaskel;
  bench::BenchSetting setting;
  fs::path work;
  try {
    setting = bench::start_backup_bench(argc, argv);
    work = bench::make_work_folder("vaskel-backup-bench");
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << '\n';
    return 2;
  }
  const auto& [audio_megabytes, tracks, invoke] = setting;
  const fs::path root = work / "drive";
  int status = 0;
  try {
    const auto started = Clock::now();
    vaskel::bench::make_backup_bench_library(root, audio_megabytes, tracks);
    const std::uint64_t database_bytes = fs::file_size(root / "Engine Library" / "Database2" / "m.db");
    const std::uint64_t complete_bytes = vaskel::bench::folder_bytes(root);
    std::printf("library: m.db %.1f MB, %.1f MB in all, made in %.1f s\n", database_bytes / 1e6,
                complete_bytes / 1e6, std::chrono::duration<double>(Clock::now() - started).count());

    const fs::path archive = work / "archive.vaskel-backup";
    const fs::path zip_archive = work / "archive.zip";
    const auto ours = [&](const char* mode) {
      const std::string args =
          nlohmann::json{{"root", root.string()}, {"destination", archive.string()}, {"mode", mode}}.dump();
      const Run run = run_program({invoke.string(), "create_backup_archive", args}, work);
      fs::remove(archive);
      return run;
    };
    const auto zip = [&](std::vector<std::string> args, const fs::path& folder) {
      const Run run = run_program(args, folder);
      fs::remove(zip_archive);
      return run;
    };

    Comparison complete{"complete mode vs zip -0 -r"};
    Comparison database{"database mode vs zip -r of Database2"};
    for (int round = 1; round <= 3; ++round) {
      const Run our_complete = ours("complete");
      const Run zip_complete = zip({"zip", "-q", "-0", "-r", zip_archive.string(), "."}, root);
      const Run our_database = ours("database");
      const Run zip_database =
          zip({"zip", "-q", "-r", zip_archive.string(), "."}, root / "Engine Library" / "Database2");
      std::printf("round %d: complete %.2f s (%.0f MB/s, %ld kB peak) | zip -0 %.2f s (%.0f MB/s)\n", round,
                  our_complete.seconds, complete_bytes / 1e6 / our_complete.seconds, our_complete.peak_kilobytes,
                  zip_complete.seconds, complete_bytes / 1e6 / zip_complete.seconds);
      std::printf("         database %.2f s (%ld kB peak) | zip -r %.2f s\n", our_database.seconds,
                  our_database.peak_kilobytes, zip_database.seconds);
      keep_best(complete.ours, our_complete);
      keep_best(complete.zip, zip_complete);
      keep_best(database.ours, our_database);
      keep_best(database.zip, zip_database);
    }

    const double ratio = complete.zip.seconds / complete.ours.seconds;
    const bool fast_enough = ratio >= 0.9;
    const bool small_enough = complete.ours.peak_kilobytes < 50 * 1024;
    const bool database_fast = database.ours.seconds <= database.zip.seconds;
    std::printf("%s: complete archive at %.2f times zip -0's throughput (target 0.9)\n",
                fast_enough ? "PASS" : "FAIL", ratio);
    std::printf("%s: peak resident memory %.1f MB (target under 50)\n", small_enough ? "PASS" : "FAIL",
                complete.ours.peak_kilobytes / 1024.0);
    std::printf("%s: database archive %.2f s, zip -r %.2f s\n", database_fast ? "PASS" : "FAIL",
                database.ours.seconds, database.zip.seconds);
    status = fast_enough && small_enough && database_fast ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "backup_archive_bench: " << error.what() << '\n';
    status = 2;
  }
  fs::remove_all(work);
  return status;
}
