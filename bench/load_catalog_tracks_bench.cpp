// How long loading the track catalog of a large real-schema library takes,
// and how much memory it needs: every import preview and every playlist
// write loads it first. The anchor, measured in the same run with the runs
// alternating, is the sqlite3 shell running the same SELECT on the same
// file; the goal is a median at most 1.5 times the shell's.
//
//   load_catalog_tracks_bench [MEDIA-ROOT]
//
// Without a media root a library of 100,000 tracks (with their files, stem
// files for every 20th track and hot cues), 5,000 playlists and 300,000
// entries is made in a temporary folder first, measured by a fresh process
// of this program (so that the generator's memory does not count), and
// removed after.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "library/catalog.hpp"
#include "library/locations.hpp"
#include "library/read_only.hpp"
#include "support/bench_process.hpp"
#include "support/shell_anchor.hpp"
#include "support/synthetic_library.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr double kGoal = 1.5;  // times the shell's median

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs this program again on `root`, its output shown; its exit status.
int measure_in_fresh_process(const fs::path& root) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(root.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0) return 2;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 2;
  return WEXITSTATUS(status);
}

int measure(const fs::path& root) {
  using namespace vaskel;
  const auto database = library::locate_library_database(root);
  if (!database) {
    std::cerr << database.error().message << '\n';
    return 1;
  }

  std::vector<double> anchor;
  std::vector<double> product;
  for (int run = 1; run <= kRuns; ++run) {
    anchor.push_back(bench::time_sqlite_shell(*database, library::kCatalogSql));
    const auto started = Clock::now();
    auto connection = library::open_read_only(*database);
    if (!connection) {
      std::cerr << connection.error().message << '\n';
      return 1;
    }
    std::uint64_t reports = 0;
    const auto catalog = library::load_catalog_tracks(
        *connection, [&](ProgressStage, std::uint64_t, std::uint64_t) { ++reports; });
    const double elapsed = seconds_since(started);
    product.push_back(elapsed);
    if (!catalog) {
      std::cerr << catalog.error().message << '\n';
      return 1;
    }
    std::printf("run %d: sqlite3 shell, same SELECT, %.3f s; load_catalog_tracks %.3f s (records %llu, "
                "eligible %llu, streaming %llu, unavailable %llu, resolved files %zu, %llu reports)\n",
                run, anchor.back(), elapsed, static_cast<unsigned long long>(catalog->total_records),
                static_cast<unsigned long long>(catalog->eligible_tracks),
                static_cast<unsigned long long>(catalog->excluded_streaming),
                static_cast<unsigned long long>(catalog->excluded_unavailable),
                catalog->resolved_files.size(), static_cast<unsigned long long>(reports));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory of the measuring process (max RSS): %.1f MB\n",
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  const double ratio = bench::median(product) / bench::median(anchor);
  const bool met = ratio <= kGoal;
  std::printf("load_catalog_tracks median %.3f s beside the sqlite3 shell's %.3f s: %.2fx, %s the goal of "
              "%.1fx\n",
              bench::median(product), bench::median(anchor), ratio, met ? "within" : "OVER", kGoal);
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vaskel;
  if (!bench::prepare_bench_process()) return 2;
  if (argc > 1) {
    try {
      return measure(argv[1]);
    } catch (const std::exception& failure) {
      std::cerr << "sqlite3 shell: " << failure.what() << '\n';
      return 1;
    }
  }

  std::string pattern = (fs::temp_directory_path() / "vaskel-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  const fs::path root = pattern;
  const auto started = Clock::now();
  bench::SyntheticLibrarySize size;
  size.track_files = true;
  size.hot_cues = true;
  auto library = bench::make_synthetic_library(root, size);
  if (!library) {
    std::cerr << library.error().message << '\n';
    fs::remove_all(root);
    return 1;
  }
  std::printf("generated %s with its track files in %.2f s\n", library->string().c_str(),
              seconds_since(started));
  std::fflush(stdout);
  const int status = measure_in_fresh_process(root);
  fs::remove_all(root);
  return status;
}
