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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "library/sqlite_setup.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
  double seconds = 0;
  long peak_kilobytes = 0;
};

// Runs `argv` in `folder` as a child process and measures it alone.
Run run_program(const std::vector<std::string>& argv, const fs::path& folder) {
  ::sync();  // earlier runs' dirty pages are not this run's work
  std::fflush(stdout);  // else the child would write our pending output again
  const auto started = Clock::now();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    // Quiet: the answers and zip's listing are not part of the measure.
    std::freopen("/dev/null", "w", stdout);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage {};
  ::wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("failed: " + argv[0]);
  return {seconds, usage.ru_maxrss};
}

// Files of pseudo-random bytes (nothing a compressor could shrink), 4 to
// 12 MB each, in artist folders, `megabytes` in all.
std::uint64_t make_audio(const fs::path& root, std::uint64_t megabytes) {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
  std::uint64_t written = 0;
  const std::uint64_t wanted = megabytes << 20;
  for (int n = 0; written < wanted; ++n) {
    const fs::path folder = root / "Music" / ("Artist " + std::to_string(n % 25));
    fs::create_directories(folder);
    std::ofstream file(folder / ("Track " + std::to_string(n) + ".mp3"), std::ios::binary);
    const std::uint64_t size = std::min<std::uint64_t>(((4 + n % 9) << 20) + 12345, wanted - written);
    for (std::uint64_t left = size; left > 0;) {
      for (std::uint64_t& word : block) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        word = state;
      }
      const std::uint64_t piece = std::min<std::uint64_t>(left, block.size() * sizeof(std::uint64_t));
      file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(piece));
      left -= piece;
    }
    written += size;
  }
  return written;
}

std::uint64_t folder_bytes(const fs::path& folder) {
  std::uint64_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) total += entry.file_size();
  }
  return total;
}

// Makes the library in a child process: a forked child starts with its
// parent's resident pages, and the kernel counts them in the child's peak
// until it starts the measured program, so the parent stays small.
void make_library_apart(const fs::path& root, std::uint64_t audio_megabytes, std::int64_t tracks) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    auto made = vaskel::bench::make_synthetic_library(root, {tracks, tracks / 20, tracks * 3});
    if (!made) {
      std::cerr << made.error().message << '\n';
      ::_exit(1);
    }
    make_audio(root, audio_megabytes);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cannot make the library");
}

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
  if (auto configured = library::disable_sqlite_uri_names(); !configured) {
    std::cerr << configured.error().message << '\n';
    return 2;
  }
  const std::uint64_t audio_megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000;
  const std::int64_t tracks = argc > 2 ? std::atoll(argv[2]) : 220'000;
  const fs::path invoke = fs::canonical("/proc/self/exe").parent_path().parent_path() / "vaskel-invoke";

  std::string pattern = (fs::temp_directory_path() / "vaskel-backup-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  const fs::path work = pattern;
  const fs::path root = work / "drive";
  int status = 0;
  try {
    const auto started = Clock::now();
    make_library_apart(root, audio_megabytes, tracks);
    const std::uint64_t database_bytes = fs::file_size(root / "Engine Library" / "Database2" / "m.db");
    const std::uint64_t complete_bytes = folder_bytes(root);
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
