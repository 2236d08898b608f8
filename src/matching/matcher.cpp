#include "matching/matcher.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "common/fill.hpp"
#include "common/ordered_work.hpp"
#include "common/worker_threads.hpp"
#include "matching/detail/line_matcher.hpp"
#include "matching/detail/match_catalog.hpp"
#include "matching/detail/parallel_for.hpp"
#include "matching/track_list_text.hpp"

namespace vaskel::matching {

namespace {

using PlannedKeys = std::unordered_set<TrackKey, TrackKeyHash>;

// Lines pass from the workers to the calling thread in units of a few, so
// that the threads meet once per unit; small enough that the last units
// still spread over every worker, whose fuzzy lines may take long.
constexpr std::size_t kMostLinesPerUnit = 4;
constexpr std::size_t kUnitsPerWorker = 32;
// Lines matched ahead of the one the calling thread takes: enough that a
// slow fuzzy line holds up no worker for long, few enough that the units'
// results (each line's row while it waits) never exist for a whole list.
constexpr std::size_t kMostLinesAhead = 4096;

// Consecutive lines matched by one worker. What a line's matching threw is
// kept for its turn: the lines before it are taken first.
struct LineUnit {
  std::size_t first = 0;  // the number of its first line
  std::size_t count = 0;
  std::size_t matched = 0;     // of its first lines, up to a failure
  std::exception_ptr failure;  // of the line after them
};

// What the exact look-ups left to each line.
enum class LineTurn : std::uint8_t { Answered, NeedsFuzzySearch, Failed };

// The first line whose look-up threw, and what it threw, for its turn.
class FirstFailure {
 public:
  void keep(std::size_t line, std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    if (line < line_) {
      line_ = line;
      failure_ = std::move(failure);
    }
  }
  void rethrow_at(std::size_t line) const {
    if (line == line_) std::rethrow_exception(failure_);
  }

 private:
  std::mutex mutex_;
  std::size_t line_ = SIZE_MAX;
  std::exception_ptr failure_;
};

// The track that an ambiguous row holds for itself: its lock's when that is
// still free, else its first free candidate.
std::optional<TrackKey> reserved_track(const PreviewLine& row,
                                       std::span<const TrackSelection> locked_tracks) {
  if (row.candidate_tracks.empty()) return std::nullopt;
  const auto lock = std::find_if(locked_tracks.begin(), locked_tracks.end(), [&](const TrackSelection& s) {
    return s.line_number == row.line_number;
  });
  if (lock != locked_tracks.end()) {
    const TrackKey locked{lock->database_uuid, lock->origin_track_id};
    for (const CandidateTrack& track : row.candidate_tracks) {
      if (track.key() == locked) return locked;
    }
  }
  return row.candidate_tracks.front().key();
}

// After all lines: each ambiguous row, in line order, loses the candidates
// that are planned for any row or reserved by an earlier one (their
// catalog tracks, where the row has them, kept aside as its taken tracks),
// and reserves one of the rest; a row left without candidates becomes a
// duplicate.
void reserve_candidates(std::vector<PreviewLine>& rows, std::span<const TrackSelection> locked_tracks) {
  PlannedKeys taken;
  for (const PreviewLine& row : rows) {
    if (row.planned_track) taken.insert(row.planned_track->key());
  }
  for (PreviewLine& row : rows) {
    if (row.status != LineStatus::Ambiguous) continue;
    // The lists run in parallel where the row has both, so one test
    // removes from both.
    const bool copies = !row.candidate_catalog_tracks.empty();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < row.candidate_tracks.size(); ++i) {
      if (taken.contains(row.candidate_tracks[i].key())) {
        if (copies) row.taken_catalog_tracks.push_back(std::move(row.candidate_catalog_tracks[i]));
        continue;
      }
      if (kept != i) {
        if (copies) row.candidate_catalog_tracks[kept] = std::move(row.candidate_catalog_tracks[i]);
        row.candidate_tracks[kept] = std::move(row.candidate_tracks[i]);
      }
      ++kept;
    }
    // Every line of a long list of one request lands here: its row keeps
    // no room for the candidates it lost.
    if (copies) {
      row.candidate_catalog_tracks.resize(kept);
      row.candidate_catalog_tracks.shrink_to_fit();
    }
    row.candidate_tracks.resize(kept);
    row.candidate_tracks.shrink_to_fit();
    if (const std::optional<TrackKey> reserved = reserved_track(row, locked_tracks)) {
      taken.insert(*reserved);
      continue;
    }
    row.status = LineStatus::Duplicate;
    row.ambiguity_kind.reset();
    row.reason = kReasonAllCandidatesTaken;
  }
}

}  // namespace

Result<std::vector<PreviewLine>> match_track_list(std::span<const library::CatalogTrack> tracks,
                                                  std::string_view text,
                                                  const MatchPreferences& preferences,
                                                  std::span<const TrackSelection> locked_tracks,
                                                  const ProgressSink& sink, WriterTracks writer_tracks) {
  return detail::match_track_list_on(usable_cores(), tracks, text, preferences, locked_tracks, sink,
                                     writer_tracks);
}

namespace detail {
namespace {

// Every line's outcome, in line order, its duplicates of earlier lines'
// plans made: what the rows are made of once the catalog's index is gone.
Result<std::vector<LineOutcome>> matched_lines(std::size_t workers, std::span<const library::CatalogTrack> tracks,
                                               std::span<const NumberedLine> lines,
                                               const MatchPreferences& preferences,
                                               std::span<const TrackSelection> locked_tracks,
                                               const ProgressSink& sink) {
  MatchCatalog catalog(tracks, workers);
  const std::uint64_t total = lines.size();
  sink(ProgressStage::Matching, 0, total);

  // Every line the exact indexes answer is matched before the fuzzy search
  // is prepared, which frees them: the two are never held at once. A line's
  // query is made again when it is matched rather than kept: a long list's
  // queries would take more than its rows' text.
  std::vector<LineOutcome> outcomes(lines.size());
  std::vector<LineTurn> turns(lines.size(), LineTurn::Failed);
  FirstFailure first_failure;
  parallel_for(lines.size(), workers, [&](std::size_t begin, std::size_t end) {
    for (std::size_t line = begin; line < end; ++line) {
      try {
        const LineQuery query = query_line(catalog, lines[line]);
        if (query.needs_fuzzy_search()) {
          turns[line] = LineTurn::NeedsFuzzySearch;
          continue;
        }
        outcomes[line] = match_line(catalog, query, preferences, locked_tracks, nullptr);
        turns[line] = LineTurn::Answered;
      } catch (...) {
        first_failure.keep(line, std::current_exception());
      }
    }
  });
  const auto fuzzy_lines =
      static_cast<std::size_t>(std::count(turns.begin(), turns.end(), LineTurn::NeedsFuzzySearch));
  if (fuzzy_lines > 0) catalog.prepare_fuzzy_search(workers);

  // Each worker takes a scratch of its own, which holds what its lines
  // meet and a bit per catalog text: every worker can afford one.
  const std::size_t line_workers = std::clamp<std::size_t>(fuzzy_lines, 1, std::max<std::size_t>(workers, 1));
  // Made here, before any line, rather than by each worker when it meets
  // its first fuzzy line: this thread's heap holds the room that the index's
  // temporaries freed, where the workers' own would take fresh pages (at
  // 100,000 tracks, 7 MB of the peak while a scratch held a slot per
  // catalog text).
  std::vector<std::unique_ptr<FuzzyScratch>> scratches(fuzzy_lines > 0 ? line_workers : 0);
  for (auto& scratch : scratches) scratch = std::make_unique<FuzzyScratch>(catalog);
  const std::size_t per_unit =
      std::clamp<std::size_t>(lines.size() / (line_workers * kUnitsPerWorker), 1, kMostLinesPerUnit);
  const auto match_unit = [&](LineUnit& unit, std::size_t worker) {
    for (std::size_t line = unit.first; line < unit.first + unit.count; ++line, ++unit.matched) {
      if (turns[line] != LineTurn::NeedsFuzzySearch) continue;
      try {
        outcomes[line] = match_line(catalog, query_line_without_hits(lines[line]), preferences, locked_tracks,
                                    scratches[worker].get());
      } catch (...) {
        unit.failure = std::current_exception();
        return;
      }
    }
  };
  // Each unit taken is turned into outcomes at once, and its place serves a
  // later unit: what waits is bounded by the window, not by the list.
  OrderedWork<LineUnit> units(line_workers - 1, kMostLinesAhead / per_unit,
                              {.begin =
                                   [&](std::size_t number, LineUnit& unit) {
                                     unit.first = number * per_unit;
                                     unit.count = std::min(per_unit, lines.size() - std::min(lines.size(), unit.first));
                                     unit.matched = 0;
                                     unit.failure = nullptr;
                                     return unit.count > 0;
                                   },
                               .work = match_unit});

  PlannedKeys planned;
  std::size_t done = 0;
  while (LineUnit* unit = units.take()) {
    for (std::size_t i = 0; i < unit->count; ++i, ++done) {
      const std::size_t line = unit->first + i;
      sink(ProgressStage::Matching, done, total);
      if (i == unit->matched) std::rethrow_exception(unit->failure);
      first_failure.rethrow_at(line);
      LineOutcome& outcome = outcomes[line];
      if (outcome.lock_unavailable) {
        return fail(fill_in("Locked selection on line {} is no longer available. Review the import again.",
                            lines[line].number));
      }
      if (outcome.planned && !planned.insert(tracks[outcome.candidates.front().track].key()).second) {
        outcome.row.status = LineStatus::Duplicate;
        outcome.row.reason = kReasonAlreadyPlanned;
      }
    }
  }
  return outcomes;
}

}  // namespace
}  // namespace detail

Result<std::vector<PreviewLine>> detail::match_track_list_on(
    std::size_t workers, std::span<const library::CatalogTrack> tracks, std::string_view text,
    const MatchPreferences& preferences, std::span<const TrackSelection> locked_tracks,
    const ProgressSink& sink, WriterTracks writer_tracks) {
  sink(ProgressStage::Indexing, 0, 0);
  const std::vector<NumberedLine> lines = numbered_track_lines(text);
  auto outcomes = matched_lines(workers, tracks, lines, preferences, locked_tracks, sink);
  if (!outcomes) return std::move(outcomes).error();
  // Once the catalog's index is gone: the rows' tracks and the reservation
  // pass's shrunk candidate lists then take the room it left rather than
  // fresh pages above the peak.
  // On the workers, as the lines were matched: a list of many ambiguous
  // lines copies tens of thousands of tracks.
  std::vector<PreviewLine> rows(outcomes->size());
  parallel_for(rows.size(), workers, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) rows[i] = complete_row(std::move((*outcomes)[i]), tracks, writer_tracks);
  });
  outcomes->clear();
  reserve_candidates(rows, locked_tracks);
  sink(ProgressStage::Matching, rows.size(), lines.size());
  return rows;
}

}  // namespace vaskel::matching
