/*
 * Lets benchmarks time other programs and prepares the library that the backup ones work on. A run
 * forks, sends the child's output to files, executes the program there and collects its wall time,
 * peak memory and exit status once it ends. The library is made in a forked child too, so the
 * memory spent on it doesn't stay in the benchmark, whose own size can show up in the peaks of
 * programs it forks later.
 */
#include "support/backup_bench_library.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "support/bench_process.hpp"
#include "support/invoke_runs.hpp"
#include "support/synthetic_library.hpp"

namespace vaskel::bench {

// Arguments left out keep the defaults of BenchSetting; text that is no number reads as 0.
BenchSetting start_backup_bench(int argc, char** argv) {
  if (!prepare_bench_process()) throw std::runtime_error("the benchmark's process could not be set up");
  BenchSetting setting;
  if (argc > 1) setting.audio_megabytes = std::strtoull(argv[1], nullptr, 10);
  if (argc > 2) setting.tracks = std::atoll(argv[2]);
  setting.invoke = invoke_program();
  return setting;
}

// The folder exists on return, and removing it is left to the caller. mkdtemp replaces the six X's
// in place, so the pattern must be a writable string.
std::filesystem::path make_work_folder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a work folder");
  return pattern;
}


namespace fs = std::filesystem;

namespace {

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
    // The last file is cut so that the sum is exact: 10 megabytes give files of 4,206,649,
    // 5,255,225 and 1,023,886 bytes.
    const std::uint64_t size = std::min<std::uint64_t>(((4 + n % 9) << 20) + 12345, wanted - written);
    for (std::uint64_t left = size; left > 0;) {
      for (std::uint64_t& word : block) {
        // A xorshift step: the state must start nonzero, since zero would yield only zeros. The
        // fixed seed gives the same bytes on each call.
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

}  // namespace

Run run_program(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& output,
                const fs::path& errors) {
  const EndedRun ended = run_program_to_its_end(argv, folder, output, errors);
  if (ended.exit_status != 0) throw std::runtime_error("failed: " + argv[0]);
  return ended.run;
}

// Syncs before the clock starts, so that data still unwritten from earlier work isn't charged to
// this run. A failing program is reported through exit_status, while run_program turns it into an
// exception.
EndedRun run_program_to_its_end(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& output,
                                const fs::path& errors) {
  ::sync();
  std::fflush(stdout);  // else the child would write our pending output again
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Changing folder first makes relative output and error paths resolve inside it.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    if (std::freopen(output.c_str(), "w", stdout) == nullptr) ::_exit(126);
    if (!errors.empty() && std::freopen(errors.c_str(), "w", stderr) == nullptr) ::_exit(126);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage {};
  ::wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // A child ended by a signal has no exit status and yields -1. Linux gives ru_maxrss in
  // kilobytes.
  return {{seconds, usage.ru_maxrss}, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void make_backup_bench_library(const fs::path& root, std::uint64_t audio_megabytes, std::int64_t tracks) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // For 220,000 tracks the other two sizes are 11,000 and 660,000.
    auto made = make_synthetic_library(root, {tracks, tracks / 20, tracks * 3});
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

// Adds up file lengths, not the disk blocks they occupy.
std::uint64_t folder_bytes(const fs::path& folder) {
  std::uint64_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) total += entry.file_size();
  }
  return total;
}

}  // namespace vaskel::bench
