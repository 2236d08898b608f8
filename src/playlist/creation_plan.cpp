/*
 * Turns the rows of a preview and the user's picks into the tracks to write, then sorts the rows
 * for the report. build_creation_plan first checks the picks against what the rows offer, then
 * walks the rows in order with one set of track keys, so that a track is added once and its
 * repeats become duplicates. Its marked lines and found duplicates then go to split_reported_rows,
 * which consumes the rows and so must come after planning.
 */
#include "playlist/creation_plan.hpp"

#include <algorithm>
#include <functional>
#include <iterator>

#include "common/track_key.hpp"

namespace vaskel::playlist {

namespace {

using library::CatalogTrack;
using matching::LineStatus;
using matching::PreviewLine;

using TrackKeys = std::unordered_set<TrackKey, TrackKeyHash>;

SelectionKey selection_key(const PreviewLine& row, const CatalogTrack& track) {
  return {std::string(track.database_uuid), row.line_number, track.origin_track_id};
}

// Every track a row offered, in candidate order: the candidates it kept,
// then those the reservation pass gave to other lines.
template <class Visit>
void for_each_offered_track(const PreviewLine& row, Visit visit) {
  for (const CatalogTrack& track : row.candidate_catalog_tracks) visit(track);
  for (const CatalogTrack& track : row.taken_catalog_tracks) visit(track);
}

// The row as the report shows one of its tracks: settled on `track`, with
// no candidates left to choose from.
PreviewLine settled_copy(const PreviewLine& row, LineStatus status, StaticText reason,
                         const CatalogTrack& track) {
  PreviewLine copy = row;
  copy.status = status;
  copy.ambiguity_kind.reset();
  copy.reason = reason;
  copy.matched_track = matching::make_candidate_track(track, 1.0, 1.0, 1.0);
  copy.candidate_tracks.clear();
  copy.candidate_catalog_tracks.clear();
  // With both lists empty and a status other than Ambiguous, offers_picks is false for the copy.
  copy.taken_catalog_tracks.clear();
  return copy;
}

bool picks_match_preview(std::span<const PreviewLine> rows, const SelectionKeys& picks) {
  if (picks.empty()) return true;
  const SelectionKeys offered = collect_ambiguous_candidate_keys(rows);
  for (const SelectionKey& pick : picks) {
    if (!offered.contains(pick)) return false;
  }
  return true;
}

}  // namespace

std::size_t SelectionKeyHash::operator()(const SelectionKey& key) const {
  std::size_t hash = std::hash<std::string>{}(key.database_uuid);
  hash = hash * 31 + std::hash<std::uint64_t>{}(key.line_number);
  return hash * 31 + std::hash<std::int64_t>{}(key.origin_track_id);
}

// A row that is not ambiguous still offers picks when the reservation pass gave its tracks to
// other lines.
bool offers_picks(const PreviewLine& row) {
  return row.status == LineStatus::Ambiguous || !row.taken_catalog_tracks.empty();
}

SelectionKeys collect_ambiguous_candidate_keys(std::span<const PreviewLine> rows) {
  SelectionKeys keys;
  for (const PreviewLine& row : rows) {
    if (!offers_picks(row)) continue;
    for_each_offered_track(row, [&](const CatalogTrack& track) { keys.insert(selection_key(row, track)); });
  }
  return keys;
}

bool is_not_added_line(const PreviewLine& row, const LineNumbers& marked_lines) {
  return !row.planned_track && row.status != LineStatus::Duplicate && !marked_lines.contains(row.line_number);
}

ReportedRows split_reported_rows(std::vector<PreviewLine> rows, const LineNumbers& marked_lines,
                                 std::vector<PreviewLine> found_duplicates) {
  ReportedRows reported;
  reported.not_added.reserve(static_cast<std::size_t>(std::count_if(
      rows.begin(), rows.end(), [&](const PreviewLine& row) { return is_not_added_line(row, marked_lines); })));
  for (PreviewLine& row : rows) {
    if (is_not_added_line(row, marked_lines)) reported.not_added.push_back(std::move(row));
  }
  // Moved-from rows are dropped here along with the rest, which leaves the preview's own
  // duplicates in row order. A duplicate row on a marked line goes too, as the copies made for its
  // picks stand for it.
  std::erase_if(rows, [&](const PreviewLine& row) {
    return row.status != LineStatus::Duplicate || marked_lines.contains(row.line_number);
  });
  rows.insert(rows.end(), std::make_move_iterator(found_duplicates.begin()),
              std::make_move_iterator(found_duplicates.end()));
  reported.duplicates = std::move(rows);
  return reported;
}

Result<CreationPlan> build_creation_plan(std::span<const PreviewLine> rows,
                                         std::span<const matching::TrackSelection> selected_tracks) {
  SelectionKeys picks;
  for (const matching::TrackSelection& pick : selected_tracks) {
    picks.insert({pick.database_uuid, pick.line_number, pick.origin_track_id});
  }
  // One pick that no row offers fails the whole plan.
  if (!picks_match_preview(rows, picks)) return fail(std::string(kSelectionMismatchMessage));

  CreationPlan plan;
  TrackKeys planned;
  for (const PreviewLine& row : rows) {
    if (row.planned_track) {
      if (planned.insert(row.planned_track->key()).second) {
        plan.added.push_back({*row.planned_track, row});
      } else {
        plan.found_duplicates.push_back(
            settled_copy(row, LineStatus::Duplicate, kReasonMatchAlreadyPlanned, *row.planned_track));
      }
      continue;
    }
    if (!offers_picks(row)) continue;
    // A row may yield several entries, one for each picked track, in the order offered and not the
    // order picked.
    for_each_offered_track(row, [&](const CatalogTrack& track) {
      if (!picks.contains(selection_key(row, track))) return;
      // Marked even if the track proves to be a duplicate below; otherwise the line could also be
      // reported as not added.
      plan.marked_lines.insert(row.line_number);
      if (planned.insert(track.key()).second) {
        plan.added.push_back({track, settled_copy(row, LineStatus::Matched, kReasonPickedManually, track)});
      } else {
        plan.found_duplicates.push_back(
            settled_copy(row, LineStatus::Duplicate, kReasonPickAlreadyPlanned, track));
      }
    });
  }
  return plan;
}

}  // namespace vaskel::playlist
