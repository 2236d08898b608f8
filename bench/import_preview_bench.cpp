// How long the whole import preview takes, as the page waits for it: a
// track list of 2,000 lines against a real-schema library of 100,000
// tracks whose audio files are on disk, from locating the library to the
// counted answer, progress messages included. Prints the time of each
// stage (from the first message of a stage to the first of the next; a
// change of stage is never throttled) and the peak memory.
//
//   import_preview_bench [MEDIA-ROOT [TXT-LIST]]
//
// Without arguments a library of 100,000 tracks (with their files, stem
// files for every 20th track and hot cues), 5,000 playlists and 300,000
// entries is made in a temporary folder (as vaskel-make-synthetic-library
// --files makes it). Without a list, one is drawn from the library's
// catalog into "list.txt" beside the library folder: most lines exactly
// as the tags say, some misspelt, some without an artist, some free-form.
// A fresh process of this program measures the preview (so that the
// generator's memory does not count); a generated library is removed
// after.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "library/catalog.hpp"
#include "library/locations.hpp"
#include "library/read_only.hpp"
#include "library/sqlite_setup.hpp"
#include "matching/preview_command.hpp"
#include "platform/monotonic_clock.hpp"
#include "support/match_corpus.hpp"
#include "support/synthetic_library.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace vaskel;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kLines = 2000;
constexpr double kLimitSeconds = 6.0;
constexpr int kRuns = 3;

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Runs this program again on the library and list, its output shown; its
// exit status.
int measure_in_fresh_process(const fs::path& root, const fs::path& list) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(root.c_str()),
                  const_cast<char*>(list.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0) return 2;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 2;
  return WEXITSTATUS(status);
}

struct StageStart {
  std::string stage;
  Clock::time_point at;
};

int measure(const fs::path& root, const fs::path& list) {
  bool all_within = true;
  for (int run = 1; run <= kRuns; ++run) {
    std::vector<StageStart> starts;
    std::size_t messages = 0;
    const platform::SteadyClock clock;
    const auto started = Clock::now();
    const auto preview = matching::preview_playlist_import(
        root, list, {true, true}, {},
        [&](std::string message) {
          ++messages;
          const auto stage_begin = message.find(":\"") + 2;
          const std::string stage = message.substr(stage_begin, message.find('"', stage_begin) - stage_begin);
          if (starts.empty() || starts.back().stage != stage) starts.push_back({stage, Clock::now()});
        },
        clock);
    const auto finished = Clock::now();
    if (!preview) {
      std::cerr << preview.error().message << '\n';
      return 1;
    }
    const double total = seconds_between(started, finished);
    all_within = all_within && total < kLimitSeconds;
    std::printf("run %d: %.3f s for %llu rows (matched %llu, not matched %llu, duplicates %llu; "
                "catalog %llu of %llu records), %zu progress messages\n",
                run, total, static_cast<unsigned long long>(preview->requested_count),
                static_cast<unsigned long long>(preview->matched_count),
                static_cast<unsigned long long>(preview->not_matched_count),
                static_cast<unsigned long long>(preview->duplicate_count),
                static_cast<unsigned long long>(preview->scan_summary.eligible_tracks),
                static_cast<unsigned long long>(preview->scan_summary.total_records), messages);
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const auto end = i + 1 < starts.size() ? starts[i + 1].at : finished;
      std::printf("  %-10s %7.3f s\n", starts[i].stage.c_str(), seconds_between(starts[i].at, end));
    }
    std::fflush(stdout);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory of the measuring process (max RSS): %.1f MB\n",
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::printf("%s: every run under %.0f s\n", all_within ? "PASS" : "FAIL", kLimitSeconds);
  return all_within ? 0 : 1;
}

// A list drawn from the library's own catalog.
Result<void> write_track_list(const fs::path& root, const fs::path& list) {
  auto database = library::locate_library_database(root);
  if (!database) return std::move(database).error();
  auto connection = library::open_read_only(*database);
  if (!connection) return std::move(connection).error();
  const auto catalog =
      library::load_catalog_tracks(*connection, [](ProgressStage, std::uint64_t, std::uint64_t) {});
  if (!catalog) return catalog.error();
  testing::LineMix mix;
  mix.exact = 0.85;
  mix.fuzzy_with_artist = 0.08;
  mix.without_artist = 0.03;
  mix.free_form = 0.03;
  mix.blank = 0.01;
  std::ofstream(list, std::ios::binary) << testing::generate_track_list(11, catalog->tracks, kLines, mix);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (auto configured = library::disable_sqlite_uri_names(); !configured) {
    std::cerr << configured.error().message << '\n';
    return 2;
  }
  if (argc == 3) return measure(argv[1], argv[2]);
  if (argc > 3) {
    std::cerr << "usage: " << argv[0] << " [MEDIA-ROOT [TXT-LIST]]\n";
    return 2;
  }

  const bool generated = argc == 1;
  fs::path root;
  const auto started = Clock::now();
  if (generated) {
    std::string pattern = (fs::temp_directory_path() / "vaskel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 2;
    root = pattern;
    bench::SyntheticLibrarySize size;
    size.track_files = true;
    size.hot_cues = true;
    if (auto library = bench::make_synthetic_library(root, size); !library) {
      std::cerr << library.error().message << '\n';
      fs::remove_all(root);
      return 1;
    }
  } else {
    root = argv[1];
  }
  const fs::path list = root / "list.txt";
  if (auto listed = write_track_list(root, list); !listed) {
    std::cerr << listed.error().message << '\n';
    if (generated) fs::remove_all(root);
    return 1;
  }
  std::printf("%s the library and a list of %zu lines in %.2f s\n", generated ? "generated" : "drew",
              kLines, seconds_between(started, Clock::now()));
  std::fflush(stdout);
  const int status = measure_in_fresh_process(root, list);
  if (generated) fs::remove_all(root);
  return status;
}
