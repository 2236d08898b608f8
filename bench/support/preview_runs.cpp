/*
 * Writes track lists drawn from a synthetic library's catalog and times import previews over them.
 * A list has to be on disk before time_preview is called with it and the root of the library it
 * came from. The preview reports its progress as text messages; a StageTimer notes when the stage
 * named in them changes, and the resulting durations are summed into the matching and catalog
 * shares. Apart from that, the running program can be started again as a child process and waited
 * for, with its exit status handed back.
 */
#include "support/preview_runs.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "common/fill.hpp"
#include "matching/preview_command.hpp"
#include "platform/monotonic_clock.hpp"
#include "support/synthetic_library.hpp"

extern char** environ;

namespace vaskel::bench {

namespace fs = std::filesystem;

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Runs this program again with `arguments`, its output shown; its exit
// status.
int run_in_fresh_process(const std::vector<std::string>& arguments) {
  // The link names the running binary itself, so the child is the same program whatever the
  // working directory or argv[0].
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<char*> argv = {const_cast<char*>(self.c_str())};
  // The pointers borrow from `self` and `arguments`, which both outlive the spawn; the list must
  // end in a null pointer.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Text still buffered here would otherwise appear after the child's output.
  std::fflush(stdout);
  pid_t child = 0;
  // 2 also stands for a failed start and for a child ended by a signal, so a caller cannot tell
  // these from a child that exits with 2.
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 2;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 2;
  return WEXITSTATUS(status);
}

namespace {

struct StageStart {
  std::string stage;
  Clock::time_point at;
};

// The stages of one preview from its progress messages: a stage lasts from
// its first message to the first of the next (a change of stage is never
// throttled).
class StageTimer {
 public:
  void message(const std::string& message) {
    ++messages_;
    // Takes the first string value of the message, so the stage must come before any other string:
    // {"stage":"matching"} gives matching.
    const auto stage_begin = message.find(":\"") + 2;
    const std::string stage = message.substr(stage_begin, message.find('"', stage_begin) - stage_begin);
    // Compared with the latest stage alone: a stage that comes back later gets a second entry.
    if (starts_.empty() || starts_.back().stage != stage) starts_.push_back({stage, Clock::now()});
  }
  std::size_t messages() const { return messages_; }
  // Seconds of each stage, the last one ending at `finished`.
  std::vector<std::pair<std::string, double>> stages(Clock::time_point finished) const {
    std::vector<std::pair<std::string, double>> out;
    for (std::size_t i = 0; i < starts_.size(); ++i) {
      // Starts at 0 s and 2 s with `finished` at 5 s give 2 s and 3 s. Time before the first
      // message belongs to no stage, so the sum can be less than the whole.
      const auto end = i + 1 < starts_.size() ? starts_[i + 1].at : finished;
      out.emplace_back(starts_[i].stage, seconds_between(starts_[i].at, end));
    }
    return out;
  }

 private:
  std::vector<StageStart> starts_;
  std::size_t messages_ = 0;
};

}  // namespace

// A list drawn from the library's own catalog: by default most lines
// exactly as the tags say.
Result<void> write_track_list(const fs::path& root, const fs::path& list, const std::optional<testing::LineMix>& lines) {
  const auto catalog = bench::read_synthetic_catalog(root);
  if (!catalog) return catalog.error();
  testing::LineMix mix;
  // These shares add up to 1, so about 1700 of the 2000 lines are exact. A mix given by the caller
  // replaces them all, not field by field.
  mix.exact = 0.85;
  mix.fuzzy_with_artist = 0.08;
  mix.without_artist = 0.03;
  mix.free_form = 0.03;
  mix.blank = 0.01;
  std::ofstream(list, std::ios::binary)
      << testing::generate_track_list(11, catalog->tracks, kListLines, lines.value_or(mix));
  return {};
}

Result<std::vector<library::CatalogTrack>> write_exact_track_list(const fs::path& root, const fs::path& list) {
  const auto catalog = bench::read_synthetic_catalog(root);
  if (!catalog) return catalog.error();
  std::vector<library::CatalogTrack> tracks = testing::distinct_exact_tracks(catalog->tracks, kListLines);
  // Fewer tracks come back when too many share their artist and title; a shorter list would not be
  // comparable, so it is an error.
  if (tracks.size() < kListLines) {
    return fail(fill_in("The library has only {} tracks of tags of their own", tracks.size()));
  }
  std::ofstream out(list, std::ios::binary);
  for (const library::CatalogTrack& track : tracks) out << track.artist << " - " << track.title << '\n';
  if (!out) return fail(fill_in("Cannot write {}", list.string()));
  return tracks;
}

Result<PreviewTimes> time_preview(const fs::path& root, const fs::path& list) {
  StageTimer stages;
  const platform::SteadyClock clock;
  const auto started = Clock::now();
  const auto preview = matching::preview_playlist_import(
      root, list, {true, true}, {}, [&](std::string message) { stages.message(message); }, clock);
  const auto finished = Clock::now();
  if (!preview) return preview.error();
  PreviewTimes times;
  times.whole = seconds_between(started, finished);
  times.stages = stages.stages(finished);
  for (const auto& [stage, seconds] : times.stages) {
    // Stages with other names count in `whole` and `stages` alone.
    if (stage == "indexing" || stage == "matching") times.matching += seconds;
    if (stage == "preparing" || stage == "scanning") times.catalog += seconds;
  }
  std::size_t unsure = 0;
  for (const matching::PreviewLine& row : preview->results) {
    unsure += row.status == matching::LineStatus::Ambiguous || row.status == matching::LineStatus::NotFound;
  }
  times.rows = fill_in("{} rows, {} matched, {} ambiguous or not found", preview->requested_count,
                       preview->matched_count, unsure);
  return times;
}

}  // namespace vaskel::bench
