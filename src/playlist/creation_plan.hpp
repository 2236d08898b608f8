// Which library tracks become entries of the new playlist, in which order,
// and which preview rows the creation report shows as duplicates or as not
// added: decided from the rows of the writer's own re-run of the import
// preview and the candidates the user picked. Pure: no database, no files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/result.hpp"
#include "library/catalog_track.hpp"
#include "matching/match_records.hpp"
#include "matching/preferences.hpp"

namespace vaskel::playlist {

inline constexpr std::string_view kReasonPickedManually = "Selected manually from the ambiguous collection matches.";
inline constexpr std::string_view kReasonMatchAlreadyPlanned =
    "The matching Engine track is already planned for this playlist.";
inline constexpr std::string_view kReasonPickAlreadyPlanned =
    "The selected Engine track is already planned for this playlist.";
inline constexpr std::string_view kSelectionMismatchMessage =
    "The ambiguous-track selection no longer matches the current TXT preview. Review the file again.";

// One entry to write, and the row that reports it among the added.
struct PlannedEntry {
  library::CatalogTrack track;
  matching::PreviewLine line;
  bool operator==(const PlannedEntry&) const = default;
};

using LineNumbers = std::unordered_set<std::uint64_t>;

struct CreationPlan {
  std::vector<PlannedEntry> added;  // in write order
  // The plan's own duplicates, reported after the preview's: those stay
  // among the preview's rows until the report takes them.
  std::vector<matching::PreviewLine> found_duplicates;
  LineNumbers marked_lines;  // lines whose picks gave an added or a duplicate row
  bool operator==(const CreationPlan&) const = default;
};

// One candidate of one line; the text compares byte for byte.
struct SelectionKey {
  std::string database_uuid;
  std::uint64_t line_number = 0;
  std::int64_t origin_track_id = 0;
  bool operator==(const SelectionKey&) const = default;
};

struct SelectionKeyHash {
  std::size_t operator()(const SelectionKey& key) const;
};

using SelectionKeys = std::unordered_set<SelectionKey, SelectionKeyHash>;

// True for a row on which the user may pick: an ambiguous row, or a row
// that the preview's reservation pass left without candidates because other
// lines took them all (it still knows what it offered).
bool offers_picks(const matching::PreviewLine& row);

// The keys of every track a row that offers picks offered: its candidates
// and the candidates the reservation pass took from it.
SelectionKeys collect_ambiguous_candidate_keys(std::span<const matching::PreviewLine> rows);

// No planned track, not a duplicate, and no pick of it planned.
bool is_not_added_line(const matching::PreviewLine& row, const LineNumbers& marked_lines);

struct ReportedRows {
  std::vector<matching::PreviewLine> not_added;   // in row order
  std::vector<matching::PreviewLine> duplicates;  // the preview's, in row order, then the plan's own
  bool operator==(const ReportedRows&) const = default;
};

// The preview's rows that the report shows as not added (those
// is_not_added_line accepts) and as duplicates (those whose status is
// duplicate, but for the lines in `marked_lines`: those are reported by
// their picks), unchanged, then `found_duplicates`. The rows are moved,
// never copied, and the duplicates keep the buffer of `rows`: a list of
// one request repeated is all duplicates and holds its rows once.
ReportedRows split_reported_rows(std::vector<matching::PreviewLine> rows, const LineNumbers& marked_lines,
                                 std::vector<matching::PreviewLine> found_duplicates);

// Checks that every pick names a track that its line offered (else
// kSelectionMismatchMessage; no pick at all always passes), then plans
// the rows in order: a planned track is added unless an earlier row added
// it (then a duplicate); a row that offers picks adds each picked track in
// candidate order, the taken ones after the rest, unless the track is
// already planned (then a duplicate). A track is written once, whichever
// lines name it.
Result<CreationPlan> build_creation_plan(std::span<const matching::PreviewLine> rows,
                                         std::span<const matching::TrackSelection> selected_tracks);

}  // namespace vaskel::playlist
