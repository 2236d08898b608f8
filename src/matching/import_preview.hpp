// The import preview: how each requested line of a track list would be
// matched against the tracks of one library. Built once for the page and
// again, silently, by the playlist writer before it writes, from the same
// file, preferences and locks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/progress_sink.hpp"
#include "common/result.hpp"
#include "library/catalog_track.hpp"
#include "library/connection.hpp"
#include "matching/match_records.hpp"
#include "matching/preferences.hpp"

namespace vaskel::matching {

// The catalog's counts, copied unchanged from its TrackCatalog.
struct ImportSummary {
  std::uint64_t total_records = 0;
  std::uint64_t eligible_tracks = 0;
  std::uint64_t excluded_streaming = 0;
  std::uint64_t excluded_unavailable = 0;
  bool operator==(const ImportSummary&) const = default;
};

void to_json(OrderedJson& json, const ImportSummary& summary);

ImportSummary import_summary(const library::TrackCatalog& catalog);

// What build_import_preview gives its caller.
struct ImportPreviewBuild {
  std::string file_name;  // the list's last path component, or "tracks.txt"
  // One per non-empty line, in the matcher's order, with the planned and
  // (unless left) candidate catalog tracks that the playlist writer plans
  // from.
  std::vector<PreviewLine> rows;
  ImportSummary summary;
  bool operator==(const ImportPreviewBuild&) const = default;
};

// The answer of the preview command.
struct ImportPreview {
  std::string file_name;
  std::uint64_t requested_count = 0;    // rows
  std::uint64_t matched_count = 0;      // rows with a planned track, whatever their status
  std::uint64_t not_matched_count = 0;  // the other rows
  std::uint64_t duplicate_count = 0;    // rows whose status is duplicate; not part of the sum
  std::vector<PreviewLine> results;     // the rows, without their catalog tracks
  ImportSummary scan_summary;
  bool operator==(const ImportPreview&) const = default;
};

// The preview as one compact JSON object, its fields in declaration order,
// as compact_json would write a JSON value of it. The rows are written
// straight to text and each is dropped once written: a JSON value of a
// long list's rows would take several times their text.
std::string import_preview_json(ImportPreview preview);

// Reads the track list at `txt_path`, loads the catalog of the main
// database behind `connection` (read-only, left open), matches every
// non-empty line and completes the lighting-data flags of the tracks the
// rows show. Everything is reported through `sink`, starting with
// ("preparing", 0, 0); a sink that does nothing makes the run silent.
//
// Fails with the first failing stage's message, unchanged, in this order:
// the list cannot be read or decoded (nothing of the catalog is read then),
// the catalog cannot be loaded, a locked selection no longer fits its line,
// the metadata stage cannot find the library's folders. The rows carry the
// candidates' catalog tracks unless `writer_tracks` leaves them.
Result<ImportPreviewBuild> build_import_preview(const library::Connection& connection,
                                                const std::filesystem::path& txt_path,
                                                const MatchPreferences& preferences,
                                                std::span<const TrackSelection> locked_tracks,
                                                const ProgressSink& sink,
                                                WriterTracks writer_tracks = WriterTracks::Kept);

// The counts over the rows; the rows become the results, their catalog
// tracks dropped.
ImportPreview import_preview(ImportPreviewBuild build);

}  // namespace vaskel::matching
