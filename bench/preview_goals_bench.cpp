// The import preview's goals on the bench corpus (goal_library.hpp: an
// electronic-music collection of few artists with many tracks each, titles
// of a few dozen shared words, every file in one flat Music folder, files,
// stems and hot cues on disk), each figure beside its anchor measured in
// the same run: the sqlite3 shell running the catalog's SELECT on the same
// m.db, the two timed in turn and compared pair by pair, the median ratio
// quoted. Every preview is a whole vaskel-invoke process running the
// page's command:
//   - a typical 2,000-line list: at most 1.0 times the shell;
//   - a fuzzy list (2,000 lines whose title or artist was changed, so that
//     every line reaches the fuzzy search) and a mostly-unsure list (about
//     70 % of its lines ambiguous or not found): at most 1.5 times;
//   - both sides pinned to two cores (as taskset -c 0,1): the typical list
//     at most 1.5 times, the fuzzy one at most 2.5 times;
//   - beside eight busy-looping processes that this program starts and
//     stops itself: the typical list at most 2.5 times;
//   - 1 MiB of distinct long lines: at most 3 times the typical preview of
//     the same pairs;
//   - the peak memory of the process running one typical preview: at most
//     500 bytes per track;
// and, for one typical preview run in this program's own process, each
// thread's time running, waiting for a core and blocked.
//
//   preview_goals_bench [--tracks=N] [--against=VASKEL-INVOKE] [MEDIA-ROOT]
//
// Without MEDIA-ROOT a library of N tracks (100,000 unless told) is made
// in a temporary folder and removed after. With --against, another build's
// vaskel-invoke runs every preview too, in the same pairs, its figures
// printed beside this build's. The host is shared: its load, the cores
// used and the number of runnable tasks are printed beside each case.
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/worker_threads.hpp"
#include "library/catalog.hpp"
#include "library/locations.hpp"
#include "support/busy_load.hpp"
#include "support/host_load.hpp"
#include "support/goal_library.hpp"
#include "support/invoke_runs.hpp"
#include "support/preview_runs.hpp"
#include "support/shell_anchor.hpp"
#include "support/synthetic_library.hpp"
#include "support/thread_times.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;

constexpr int kPairs = 5;
constexpr int kBusyProcesses = 8;
constexpr double kBytesPerTrackGoal = 500;
constexpr std::size_t kLongLineBytes = std::size_t{1} << 20;

struct Setting {
  fs::path root;
  fs::path database;
  std::int64_t tracks = 0;
  std::vector<fs::path> sides;  // this build's vaskel-invoke, then the other's
  fs::path lists() const { return root / "lists"; }
  fs::path list(std::string_view name) const { return lists() / (std::string(name) + ".txt"); }
};

const char* side_name(std::size_t side) { return side == 0 ? "this build" : "other build"; }

// One preview of `list` by a side's vaskel-invoke, as the page asks for it.
// Its progress messages are not shown.
bench::Run run_preview(const Setting& setting, std::size_t side, const fs::path& list) {
  return bench::run_program({setting.sides[side].string(), "preview_playlist_import",
                             bench::preview_arguments(setting.root, list, true).dump()},
                            setting.lists(), "/dev/null", "/dev/null");
}

// Of each side, the ratios of its previews to what they were paired with.
struct Ratios {
  std::vector<std::vector<double>> of_side;
  std::vector<long> peak_kilobytes;  // the largest of each side's runs
};

bool report(const char* name, const char* anchor, const Ratios& ratios, double goal) {
  bool met = true;
  for (std::size_t side = 0; side < ratios.of_side.size(); ++side) {
    const std::vector<double>& values = ratios.of_side[side];
    const double ratio = bench::median(values);
    met &= side > 0 || ratio <= goal;
    std::printf("%s, %s: %.2fx %s pair by pair (min %.2fx, max %.2fx; goal at most %.1fx: %s)\n", name,
                side_name(side), ratio, anchor, *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()), goal, ratio <= goal ? "within" : "OVER");
  }
  bench::print_host();
  return met;
}

// Pairs of the shell's SELECT and each side's preview of `list`.
Ratios time_against_shell(const Setting& setting, const fs::path& list) {
  Ratios ratios{std::vector<std::vector<double>>(setting.sides.size()), std::vector<long>(setting.sides.size())};
  for (int pair = 1; pair <= kPairs; ++pair) {
    const double anchor = bench::time_sqlite_shell(setting.database, library::kCatalogSql);
    std::printf("  pair %d: sqlite3 shell %.3f s", pair, anchor);
    for (std::size_t side = 0; side < setting.sides.size(); ++side) {
      const bench::Run run = run_preview(setting, side, list);
      ratios.of_side[side].push_back(run.seconds / anchor);
      ratios.peak_kilobytes[side] = std::max(ratios.peak_kilobytes[side], run.peak_kilobytes);
      std::printf(", %s %.3f s (%.2fx)", side_name(side), run.seconds, run.seconds / anchor);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return ratios;
}

// Pairs of each side's typical preview and its preview of `list`.
Ratios time_against_typical(const Setting& setting, const fs::path& list) {
  Ratios ratios{std::vector<std::vector<double>>(setting.sides.size()), std::vector<long>(setting.sides.size())};
  for (int pair = 1; pair <= kPairs; ++pair) {
    std::printf("  pair %d:", pair);
    for (std::size_t side = 0; side < setting.sides.size(); ++side) {
      const bench::Run typical = run_preview(setting, side, setting.list("typical"));
      const bench::Run measured = run_preview(setting, side, list);
      ratios.of_side[side].push_back(measured.seconds / typical.seconds);
      std::printf(" %s %.3f s beside its typical %.3f s (%.2fx);", side_name(side), measured.seconds, typical.seconds,
                  measured.seconds / typical.seconds);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return ratios;
}

bool report_memory(const Setting& setting, const Ratios& typical) {
  bool met = true;
  for (std::size_t side = 0; side < setting.sides.size(); ++side) {
    const double bytes = static_cast<double>(typical.peak_kilobytes[side]) * 1024.0;
    const double per_track = bytes / static_cast<double>(setting.tracks);
    met &= side > 0 || per_track <= kBytesPerTrackGoal;
    std::printf("memory, %s: peak of a process running the typical preview %.1f MB for %lld tracks: %.0f bytes "
                "per track (goal at most %.0f: %s)\n",
                side_name(side), bytes / 1e6, static_cast<long long>(setting.tracks), per_track, kBytesPerTrackGoal,
                per_track <= kBytesPerTrackGoal ? "within" : "OVER");
  }
  return met;
}

bool pin_to_two_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(0, &set);
  CPU_SET(1, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

// One typical preview in this fresh process, each thread's times printed.
int measure_threads(const Setting& setting) {
  bench::ThreadTimes sampler;
  const auto preview = bench::time_preview(setting.root, setting.list("typical"));
  const std::vector<bench::ThreadTime> threads = sampler.stop();
  if (!preview) {
    std::cerr << preview.error().message << '\n';
    return 1;
  }
  std::printf("threads of one typical preview in this process (%.3f s; %zu threads), those born together in one "
              "row:\n",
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

int measure_pinned(const Setting& setting) {
  if (!pin_to_two_cores()) return 2;
  bool met = report("typical preview, pinned", "the shell's catalog SELECT",
                    time_against_shell(setting, setting.list("typical")), 1.5);
  met &= report("fuzzy preview, pinned", "the shell's catalog SELECT",
                time_against_shell(setting, setting.list("fuzzy")), 2.5);
  return met ? 0 : 1;
}

// Run in a fresh process, whose small memory its children's peaks start
// from.
int measure(const Setting& setting) {
  bool met = true;
  std::printf("== typical list\n");
  const Ratios typical = time_against_shell(setting, setting.list("typical"));
  met &= report("typical preview", "the shell's catalog SELECT", typical, 1.0);
  met &= report_memory(setting, typical);
  std::printf("== fuzzy list\n");
  met &= report("fuzzy preview", "the shell's catalog SELECT", time_against_shell(setting, setting.list("fuzzy")), 1.5);
  std::printf("== mostly-unsure list\n");
  met &= report("mostly-unsure preview", "the shell's catalog SELECT",
                time_against_shell(setting, setting.list("mostly-unsure")), 1.5);
  std::printf("== 1 MiB of distinct long lines\n");
  met &= report("long-line preview", "the typical preview", time_against_typical(setting, setting.list("long-lines")),
                3.0);
  std::printf("== beside %d busy-looping processes\n", kBusyProcesses);
  {
    const bench::BusyLoad load(kBusyProcesses);
    met &= report("typical preview under load", "the shell's catalog SELECT under the same load",
                  time_against_shell(setting, setting.list("typical")), 2.5);
  }
  return met ? 0 : 1;
}

Result<void> write_text(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out) return fail("Cannot write " + file.string());
  return {};
}

// The lists, drawn from the library's own catalog.
Result<void> write_lists(const Setting& setting) {
  fs::create_directories(setting.lists());
  if (auto typical = bench::write_track_list(setting.root, setting.list("typical")); !typical) return typical;
  testing::LineMix fuzzy;
  fuzzy.exact = fuzzy.without_artist = fuzzy.free_form = fuzzy.blank = 0;
  if (auto written = bench::write_track_list(setting.root, setting.list("fuzzy"), fuzzy); !written) return written;
  if (auto unsure = bench::write_track_list(setting.root, setting.list("mostly-unsure"), testing::mostly_unsure_lines());
      !unsure) {
    return unsure;
  }
  const auto catalog = bench::read_synthetic_catalog(setting.root);
  if (!catalog) return catalog.error();
  return write_text(setting.list("long-lines"), testing::generate_long_lines(17, catalog->tracks, kLongLineBytes));
}

struct Arguments {
  std::int64_t tracks = bench::kGoalLibraryTracks;
  std::optional<fs::path> against;
  std::optional<fs::path> root;
  std::string step;  // "" for the whole benchmark, else the part this process runs
};

std::optional<Arguments> read_arguments(const std::vector<std::string_view>& given) {
  Arguments arguments;
  for (const std::string_view argument : given) {
    if (argument.starts_with("--tracks=")) {
      arguments.tracks = std::atoll(std::string(argument.substr(9)).c_str());
    } else if (argument.starts_with("--against=")) {
      arguments.against = fs::path(argument.substr(10));
    } else if (argument == "--measure" || argument == "--pinned" || argument == "--threads") {
      arguments.step = argument;
    } else if (!argument.starts_with("--") && !arguments.root) {
      arguments.root = fs::path(argument);
    } else {
      return std::nullopt;
    }
  }
  if (arguments.tracks <= 0) return std::nullopt;
  return arguments;
}

Setting setting_of(const Arguments& arguments, const fs::path& root) {
  const auto database = library::locate_library_database(root);
  if (!database) throw std::runtime_error(database.error().message);
  Setting setting{root, *database, arguments.tracks, {bench::invoke_program()}};
  if (arguments.against) setting.sides.push_back(fs::absolute(*arguments.against));
  return setting;
}

int run(const std::vector<std::string_view>& given) {
  const auto arguments = read_arguments(given);
  if (!arguments || (!arguments->step.empty() && !arguments->root)) {
    std::cerr << "usage: preview_goals_bench [--tracks=N] [--against=VASKEL-INVOKE] [MEDIA-ROOT]\n";
    return 2;
  }
  if (arguments->step == "--measure") return measure(setting_of(*arguments, *arguments->root));
  if (arguments->step == "--pinned") return measure_pinned(setting_of(*arguments, *arguments->root));
  if (arguments->step == "--threads") return measure_threads(setting_of(*arguments, *arguments->root));
  return bench::with_goal_library(arguments->root, [&](const fs::path& root) {
    if (auto written = write_lists(setting_of(*arguments, root)); !written) {
      std::cerr << written.error().message << '\n';
      return 1;
    }
    std::vector<std::string> again = {root.string(), "--tracks=" + std::to_string(arguments->tracks)};
    if (arguments->against) again.push_back("--against=" + fs::absolute(*arguments->against).string());
    const auto step = [&](const char* name) {
      std::vector<std::string> with = again;
      with.emplace_back(name);
      return bench::run_in_fresh_process(with);
    };
    bool met = step("--measure") == 0;
    std::printf("== both sides pinned to cores 0 and 1\n");
    met &= step("--pinned") == 0;
    step("--threads");
    std::printf("%s\n", met ? "PASS" : "FAIL");
    return met ? 0 : 1;
  }, arguments->tracks);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::run_bench("preview_goals_bench",
                          [&] { return run(std::vector<std::string_view>(argv + 1, argv + argc)); });
}
