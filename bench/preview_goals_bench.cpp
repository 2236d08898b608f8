// The import preview's goals on a library of few artists with many tracks
// each (about 870 artists of about 115 tracks, 100,000 tracks, every file
// in one flat Music folder, files, stems and hot cues on disk), each figure
// beside its anchor measured in the same run: the sqlite3 shell running the
// catalog's SELECT on the same m.db, the two timed in turn and compared
// pair by pair, the median ratio quoted:
//   - a typical 2,000-line list: at most 1.5 times the shell;
//   - a mostly-unsure list (about 70 % of its lines ambiguous or not
//     found): at most 2.5 times;
//   - both sides pinned to two cores (as taskset -c 0,1): at most 2.0 times;
//   - beside eight busy-looping processes that this program starts and
//     stops itself: at most 2.5 times the shell under the same load;
//   - the peak memory of a process that runs one typical preview: at most
//     1 KB per track;
// and, for one typical preview, each thread's time running, waiting for a
// core and blocked.
//
//   preview_goals_bench [MEDIA-ROOT]
//
// Without an argument the library is made in a temporary folder and removed
// after. The host is shared: the number of runnable tasks is printed beside
// each case.
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/catalog.hpp"
#include "library/locations.hpp"
#include "support/busy_load.hpp"
#include "support/goal_library.hpp"
#include "support/invoke_runs.hpp"
#include "support/preview_runs.hpp"
#include "support/process_memory.hpp"
#include "support/shell_anchor.hpp"
#include "support/thread_times.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;

constexpr int kPairs = 5;
constexpr int kBusyProcesses = 8;
constexpr double kBytesPerTrackGoal = 1000;

struct Paths {
  fs::path root;
  fs::path typical;
  fs::path unsure;
  fs::path database;
};

// Ratios of the preview to the shell, timed in turn, and what ran beside.
struct Pairs {
  std::vector<double> previews, anchors, ratios, runnable;
};

Pairs time_pairs(const Paths& paths, const fs::path& list) {
  Pairs pairs;
  for (int pair = 1; pair <= kPairs; ++pair) {
    const double anchor = bench::time_sqlite_shell(paths.database, library::kCatalogSql);
    pairs.runnable.push_back(bench::runnable_tasks());
    const auto preview = bench::time_preview(paths.root, list);
    if (!preview) throw std::runtime_error(preview.error().message);
    pairs.anchors.push_back(anchor);
    pairs.previews.push_back(preview->whole);
    pairs.ratios.push_back(preview->whole / anchor);
    std::printf("  pair %d: preview %.3f s (%s), sqlite3 shell %.3f s: %.2fx\n", pair, preview->whole,
                preview->rows.c_str(), anchor, pairs.ratios.back());
    std::fflush(stdout);
  }
  return pairs;
}

bool report(const char* name, const Pairs& pairs, double goal) {
  const double ratio = bench::median(pairs.ratios);
  const bool met = ratio <= goal;
  std::printf("%s: preview median %.3f s beside the sqlite3 shell's catalog SELECT %.3f s: %.2fx pair by pair "
              "(min %.2fx, max %.2fx; goal at most %.1fx: %s); runnable tasks on the host: median %.0f\n",
              name, bench::median(pairs.previews), bench::median(pairs.anchors), ratio,
              *std::min_element(pairs.ratios.begin(), pairs.ratios.end()),
              *std::max_element(pairs.ratios.begin(), pairs.ratios.end()), goal, met ? "within" : "OVER",
              bench::median(pairs.runnable));
  std::fflush(stdout);
  return met;
}

bool pin_to_two_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(0, &set);
  CPU_SET(1, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

// One typical preview in this fresh process: its peak memory per track.
int measure_peak(const Paths& paths) {
  const auto preview = bench::time_preview(paths.root, paths.typical);
  if (!preview) {
    std::cerr << preview.error().message << '\n';
    return 1;
  }
  const double bytes = bench::peak_mib() * 1024.0 * 1024.0;
  const double per_track = bytes / static_cast<double>(bench::kGoalLibraryTracks);
  const bool met = per_track <= kBytesPerTrackGoal;
  std::printf("memory: peak of a process running one typical preview (VmHWM) %.1f MB for %lld tracks: "
              "%.0f bytes per track (goal at most %.0f: %s)\n",
              bytes / 1e6, static_cast<long long>(bench::kGoalLibraryTracks), per_track, kBytesPerTrackGoal,
              met ? "within" : "OVER");
  return met ? 0 : 1;
}

// One typical preview in this fresh process, each thread's times printed.
int measure_threads(const Paths& paths) {
  bench::ThreadTimes sampler;
  const auto preview = bench::time_preview(paths.root, paths.typical);
  const std::vector<bench::ThreadTime> threads = sampler.stop();
  if (!preview) {
    std::cerr << preview.error().message << '\n';
    return 1;
  }
  std::printf("threads of one typical preview (%.3f s; %zu threads), those born together in one row:\n",
              preview->whole, threads.size());
  std::printf("  %-7s %8s %8s %8s %8s %9s\n", "threads", "born s", "lived s", "ran s", "queued s", "blocked s");
  bench::ThreadTime helpers;
  for (std::size_t i = 0; i < threads.size();) {
    bench::ThreadTime group = threads[i];
    std::size_t count = 1;
    for (; i + count < threads.size() && i > 0 && threads[i + count].born == group.born; ++count) {
      group.lived += threads[i + count].lived;
      group.ran += threads[i + count].ran;
      group.queued += threads[i + count].queued;
    }
    std::printf("  %-7s %8.3f %8.3f %8.3f %8.3f %9.3f\n", i == 0 ? "caller" : std::to_string(count).c_str(),
                group.born, group.lived, group.ran, group.queued, group.blocked());
    if (i > 0) {
      helpers.lived += group.lived;
      helpers.ran += group.ran;
      helpers.queued += group.queued;
    }
    i += count;
  }
  std::printf("  helpers together: ran %.3f s, queued %.3f s, blocked %.3f s\n", helpers.ran, helpers.queued,
              helpers.blocked());
  return 0;
}

int measure(const Paths& paths) {
  bool met = true;
  std::printf("== typical list\n");
  met &= report("typical preview", time_pairs(paths, paths.typical), 1.5);
  std::printf("== mostly-unsure list\n");
  met &= report("mostly-unsure preview", time_pairs(paths, paths.unsure), 2.5);
  std::printf("== beside %d busy-looping processes\n", kBusyProcesses);
  {
    const bench::BusyLoad load(kBusyProcesses);
    met &= report("typical preview under load", time_pairs(paths, paths.typical), 2.5);
  }
  std::printf("== both sides pinned to cores 0 and 1\n");
  met &= bench::run_in_fresh_process({"--pinned", paths.root.string()}) == 0;
  met &= bench::run_in_fresh_process({"--peak", paths.root.string()}) == 0;
  bench::run_in_fresh_process({"--threads", paths.root.string()});
  std::printf("%s\n", met ? "PASS" : "FAIL");
  return met ? 0 : 1;
}

Paths paths_under(const fs::path& root) {
  const auto database = library::locate_library_database(root);
  if (!database) throw std::runtime_error(database.error().message);
  return {root, root / "list.txt", root / "list-mostly-unsure.txt", *database};
}

int run(const std::vector<std::string_view>& arguments) {
  if (arguments.size() == 2 && arguments[0] == "--pinned") {
    if (!pin_to_two_cores()) return 2;
    return report("typical preview, pinned", time_pairs(paths_under(arguments[1]), paths_under(arguments[1]).typical),
                  2.0)
               ? 0
               : 1;
  }
  if (arguments.size() == 2 && arguments[0] == "--peak") return measure_peak(paths_under(arguments[1]));
  if (arguments.size() == 2 && arguments[0] == "--threads") return measure_threads(paths_under(arguments[1]));
  if (arguments.size() == 2 && arguments[0] == "--measure") return measure(paths_under(arguments[1]));
  if (arguments.size() > 1) {
    std::cerr << "usage: preview_goals_bench [MEDIA-ROOT]\n";
    return 2;
  }
  const std::optional<fs::path> given = arguments.empty() ? std::nullopt : std::optional<fs::path>(arguments[0]);
  return bench::with_goal_library(given, [](const fs::path& root) {
    const Paths paths = paths_under(root);
    if (auto typical = bench::write_track_list(root, paths.typical); !typical) {
      std::cerr << typical.error().message << '\n';
      return 1;
    }
    if (auto unsure = bench::write_track_list(root, paths.unsure, testing::mostly_unsure_lines()); !unsure) {
      std::cerr << unsure.error().message << '\n';
      return 1;
    }
    return bench::run_in_fresh_process({"--measure", root.string()});
  });
}

}  // namespace

int main(int argc, char** argv) {
  return bench::run_bench("preview_goals_bench",
                          [&] { return run(std::vector<std::string_view>(argv + 1, argv + argc)); });
}
