// How long the whole import preview takes, as the page waits for it: a
// track list of 2,000 lines against a real-schema library whose audio
// files are on disk, from locating the library to the counted answer,
// progress messages included. Prints the time of each stage (from the
// first message of a stage to the first of the next; a change of stage is
// never throttled), the catalog stage ("preparing" and "scanning") beside
// its anchor measured in the same run, the sqlite3 shell running the
// catalog's SELECT on the same m.db (runs alternate), and the peak memory.
//
//   import_preview_bench [MEDIA-ROOT [TXT-LIST]]
//   import_preview_bench --mostly-unsure [MEDIA-ROOT]
//
// Without arguments two typical cases are measured, each on a library made
// in a temporary folder (as vaskel-make-synthetic-library --files makes it:
// tracks with their files, stem files for every 20th track and hot cues,
// 5,000 playlists, 300,000 entries) and removed after:
//   - 100,000 tracks: every run under 2 s, the catalog stage's median at
//     most 1.5 times the shell's;
//   - 300,000 tracks: every run under 6 s, the peak under 450 MB.
// A list is drawn from the library's catalog into "list.txt" beside the
// library folder unless one is given: most lines exactly as the tags say,
// some misspelt, some without an artist, some free-form. A given library is
// held to the goals of the first case. A fresh process of this program
// measures each case (so that the generator's memory does not count).
//
// --mostly-unsure: a list whose lines mostly end ambiguous or find nothing
// (accents, feat., versions, typos, reversed, junk), timed run by run beside
// the typical list as its anchor, whole and in its matching stage
// ("indexing" and "matching"); the budget is 4 s with 8 cores or more and
// 10 s with 2 or fewer (taskset -c 0,1).
#include <spawn.h>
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/catalog.hpp"
#include "library/locations.hpp"
#include "common/fill.hpp"
#include "common/worker_threads.hpp"
#include "matching/preview_command.hpp"
#include "platform/monotonic_clock.hpp"
#include "support/bench_process.hpp"
#include "support/match_corpus.hpp"
#include "support/preview_runs.hpp"
#include "support/shell_anchor.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;
using bench::Clock;
using bench::run_in_fresh_process;
using bench::seconds_between;
using bench::time_preview;
using bench::write_track_list;

constexpr std::size_t kLines = bench::kListLines;
constexpr int kRuns = 3;
constexpr double kCatalogGoal = 1.5;  // times the shell's median

// A typical case and what it must meet; a memory goal of 0 sets none.
struct PreviewCase {
  const char* name;
  std::int64_t tracks;
  double seconds_goal;
  double megabytes_goal;
};

constexpr PreviewCase kCases[] = {
    {"typical list, 100,000 tracks", 100'000, 2.0, 0},
    {"typical list, 300,000 tracks", 300'000, 6.0, 450},
};

// The mostly-unsure list and the typical one, one after the other in each
// run, so that both meet the same load.
int measure_mostly_unsure(const fs::path& root, const fs::path& typical, const fs::path& unsure) {
  const auto cores = static_cast<int>(usable_cores());
  std::vector<double> whole, matching, anchor_whole, anchor_matching;
  for (int run = 1; run <= kRuns; ++run) {
    auto anchor = time_preview(root, typical);
    auto measured = time_preview(root, unsure);
    if (!anchor || !measured) {
      std::cerr << (anchor ? measured : anchor).error().message << '\n';
      return 1;
    }
    std::printf("run %d: mostly unsure %.3f s, matching stage %.3f s (%s); typical %.3f s, matching stage %.3f s\n",
                run, measured->whole, measured->matching, measured->rows.c_str(), anchor->whole, anchor->matching);
    std::fflush(stdout);
    whole.push_back(measured->whole);
    matching.push_back(measured->matching);
    anchor_whole.push_back(anchor->whole);
    anchor_matching.push_back(anchor->matching);
  }
  std::printf("medians on %d cores: mostly unsure %.3f s (matching stage %.3f s); anchor, the typical list in "
              "the same runs: %.3f s (matching stage %.3f s)\n",
              cores, bench::median(whole), bench::median(matching), bench::median(anchor_whole), bench::median(anchor_matching));
  if (cores < 8 && cores > 2) {
    std::printf("no budget for %d cores (4 s with 8, 10 s with 2)\n", cores);
    return 0;
  }
  const double budget = cores >= 8 ? 4.0 : 10.0;
  const bool within = bench::median(whole) < budget;
  std::printf("%s: the mostly-unsure preview under %.0f s on %d cores (median)\n", within ? "PASS" : "FAIL", budget,
              cores);
  return within ? 0 : 1;
}

// A typical list against the goals, each run beside the shell's catalog
// SELECT on the same m.db.
int measure(const fs::path& root, const fs::path& list, double seconds_goal, double megabytes_goal) {
  const auto database = library::locate_library_database(root);
  if (!database) {
    std::cerr << database.error().message << '\n';
    return 1;
  }
  std::vector<double> totals, catalogs, anchors;
  for (int run = 1; run <= kRuns; ++run) {
    anchors.push_back(bench::time_sqlite_shell(*database, library::kCatalogSql));
    const auto times = time_preview(root, list);
    if (!times) {
      std::cerr << times.error().message << '\n';
      return 1;
    }
    std::printf("run %d: %.3f s (%s); sqlite3 shell, the catalog SELECT: %.3f s\n", run, times->whole,
                times->rows.c_str(), anchors.back());
    for (const auto& [stage, seconds] : times->stages) std::printf("  %-10s %7.3f s\n", stage.c_str(), seconds);
    std::fflush(stdout);
    totals.push_back(times->whole);
    catalogs.push_back(times->catalog);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peak = static_cast<double>(usage.ru_maxrss) / 1024.0;
  const double slowest = *std::max_element(totals.begin(), totals.end());
  const double ratio = bench::median(catalogs) / bench::median(anchors);
  const bool time_met = slowest < seconds_goal;
  const bool catalog_met = ratio <= kCatalogGoal;
  const bool memory_met = megabytes_goal <= 0 || peak < megabytes_goal;
  std::printf("whole preview: median %.3f s, slowest %.3f s: %s the goal of every run under %.0f s\n",
              bench::median(totals), slowest, time_met ? "within" : "OVER", seconds_goal);
  std::printf("catalog stage: median %.3f s beside the sqlite3 shell's catalog SELECT %.3f s: %.2fx "
              "(goal at most %.1fx: %s)\n",
              bench::median(catalogs), bench::median(anchors), ratio, kCatalogGoal, catalog_met ? "within" : "OVER");
  std::printf("peak memory of the measuring process (max RSS): %.1f MB", peak);
  if (megabytes_goal > 0) std::printf(": %s the goal of %.0f MB", memory_met ? "within" : "OVER", megabytes_goal);
  std::printf("\n");
  // The catalog ratio is a goal of the first case; at 300,000 tracks the
  // goals are the whole time and the memory.
  const bool met = time_met && memory_met && (megabytes_goal > 0 || catalog_met);
  std::printf("%s\n", met ? "PASS" : "FAIL");
  return met ? 0 : 1;
}

// Makes the case's library in a temporary folder, draws its list and
// measures it in a fresh process; the library is removed after.
int run_case(const PreviewCase& preview_case) {
  std::printf("== %s\n", preview_case.name);
  std::string pattern = (fs::temp_directory_path() / "vaskel-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  const fs::path root = pattern;
  const auto started = Clock::now();
  bench::SyntheticLibrarySize size;
  size.tracks = preview_case.tracks;
  size.track_files = true;
  size.hot_cues = true;
  int status = 1;
  const fs::path list = root / "list.txt";
  if (auto library = bench::make_synthetic_library(root, size); !library) {
    std::cerr << library.error().message << '\n';
  } else if (auto listed = write_track_list(root, list); !listed) {
    std::cerr << listed.error().message << '\n';
  } else {
    std::printf("generated the library and a list of %zu lines in %.2f s\n", kLines,
                seconds_between(started, Clock::now()));
    status = run_in_fresh_process({"--measure", root.string(), list.string(),
                                   std::to_string(preview_case.seconds_goal),
                                   std::to_string(preview_case.megabytes_goal)});
  }
  fs::remove_all(root);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::prepare_bench_process()) return 2;
  if (argc == 6 && std::string_view(argv[1]) == "--measure") {
    try {
      return measure(argv[2], argv[3], std::stod(argv[4]), std::stod(argv[5]));
    } catch (const std::exception& failure) {
      std::cerr << "import_preview_bench: " << failure.what() << '\n';
      return 1;
    }
  }
  const bool mostly_unsure = argc > 1 && std::string_view(argv[1]) == "--mostly-unsure";
  if (mostly_unsure) {
    --argc;
    ++argv;
    if (argc == 4) return measure_mostly_unsure(argv[1], argv[2], argv[3]);
  }
  if (argc == 3 && !mostly_unsure) {
    return run_in_fresh_process({"--measure", argv[1], argv[2], std::to_string(kCases[0].seconds_goal),
                                 std::to_string(kCases[0].megabytes_goal)});
  }
  if (argc > (mostly_unsure ? 2 : 3)) {
    std::cerr << "usage: " << argv[0] << " [MEDIA-ROOT [TXT-LIST]]\n"
              << "       " << argv[0] << " --mostly-unsure [MEDIA-ROOT]\n";
    return 2;
  }

  if (argc == 1 && !mostly_unsure) {
    int status = 0;
    for (const PreviewCase& preview_case : kCases) status = std::max(status, run_case(preview_case));
    return status;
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
  const fs::path unsure_list = root / "list-mostly-unsure.txt";
  if (mostly_unsure) {
    if (auto listed = write_track_list(root, unsure_list, testing::mostly_unsure_lines()); !listed) {
      std::cerr << listed.error().message << '\n';
      if (generated) fs::remove_all(root);
      return 1;
    }
  }
  std::printf("%s the library and a list of %zu lines in %.2f s\n", generated ? "generated" : "drew",
              kLines, seconds_between(started, Clock::now()));
  std::fflush(stdout);
  const int status = mostly_unsure
                         ? run_in_fresh_process({"--mostly-unsure", root.string(), list.string(), unsure_list.string()})
                         : run_in_fresh_process({"--measure", root.string(), list.string(),
                                                 std::to_string(kCases[0].seconds_goal),
                                                 std::to_string(kCases[0].megabytes_goal)});
  if (generated) fs::remove_all(root);
  return status;
}
