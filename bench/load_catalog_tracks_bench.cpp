// How long loading the track catalog of a large real-schema library takes,
// and how much memory it needs: every import preview and every playlist
// write loads it first. For comparison, the time the sqlite3 shell takes to
// run the same SELECT on the same file.
//
//   load_catalog_tracks_bench [MEDIA-ROOT]
//
// Without a media root a library of 100,000 tracks (with their files, stem
// files for every 20th track and hot cues), 5,000 playlists and 300,000
// entries is made in a temporary folder first, measured by a fresh process
// of this program (so that the generator's memory does not count), and
// removed after.
#include <fcntl.h>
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
#include "library/sqlite_setup.hpp"
#include "support/synthetic_library.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program with stdout sent to /dev/null; its exit status or -1.
int run_quietly(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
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

  for (int run = 1; run <= 3; ++run) {
    const auto started = Clock::now();
    const int status = run_quietly({"sqlite3", "-readonly", database->string(),
                                    std::string(library::kCatalogSql)});
    if (status != 0) {
      std::cerr << "the sqlite3 shell failed (status " << status << ")\n";
      return 1;
    }
    std::printf("sqlite3 shell, same SELECT, run %d: %.3f s\n", run, seconds_since(started));
  }

  for (int run = 1; run <= 3; ++run) {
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
    if (!catalog) {
      std::cerr << catalog.error().message << '\n';
      return 1;
    }
    std::printf("load_catalog_tracks run %d: %.3f s (records %llu, eligible %llu, streaming %llu, "
                "unavailable %llu, resolved files %zu, %llu reports)\n",
                run, elapsed, static_cast<unsigned long long>(catalog->total_records),
                static_cast<unsigned long long>(catalog->eligible_tracks),
                static_cast<unsigned long long>(catalog->excluded_streaming),
                static_cast<unsigned long long>(catalog->excluded_unavailable),
                catalog->resolved_files.size(), static_cast<unsigned long long>(reports));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory of the measuring process (max RSS): %.1f MB\n",
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vaskel;
  if (auto configured = library::disable_sqlite_uri_names(); !configured) {
    std::cerr << configured.error().message << '\n';
    return 2;
  }
  if (argc > 1) return measure(argv[1]);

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
