/*
 * Runs the stages of a preview and shapes their outcome for the page. build_import_preview reads
 * the list, loads the catalog, matches the lines and completes their metadata, stopping at the
 * first failure. import_preview then counts the rows and strips them, and import_preview_json
 * writes the result as text; both consume what they are given.
 */
#include "matching/import_preview.hpp"

#include "library/catalog.hpp"
#include "matching/matcher.hpp"
#include "matching/preview_metadata.hpp"
#include "matching/track_list_file.hpp"
#include "matching/track_list_text.hpp"

namespace vaskel::matching {

void to_json(OrderedJson& json, const ImportSummary& summary) {
  json = OrderedJson{{"totalRecords", summary.total_records},
                     {"eligibleTracks", summary.eligible_tracks},
                     {"excludedStreaming", summary.excluded_streaming},
                     {"excludedUnavailable", summary.excluded_unavailable}};
}

ImportSummary import_summary(const library::TrackCatalog& catalog) {
  // Filled by position: the four counts have the same type, so a changed field order would compile
  // and silently swap them.
  return {catalog.total_records, catalog.eligible_tracks, catalog.excluded_streaming,
          catalog.excluded_unavailable};
}

// Builds the object from three pieces of text, with the rows between the counts and the summary. A
// new field therefore has to go into the piece that matches its declared place.
std::string import_preview_json(ImportPreview preview) {
  std::string head = compact_json(OrderedJson{{"fileName", preview.file_name},
                                              {"requestedCount", preview.requested_count},
                                              {"matchedCount", preview.matched_count},
                                              {"notMatchedCount", preview.not_matched_count},
                                              {"duplicateCount", preview.duplicate_count}});
  head.pop_back();  // the closing brace: the rows come next
  head += R"(,"results":)";
  const std::string tail = R"(,"scanSummary":)" + compact_json(OrderedJson(preview.scan_summary)) + "}";
  std::string text;
  // The size has to be measured before the rows are moved away below.
  text.reserve(head.size() + rows_json_size(preview.results) + tail.size());
  text += head;
  append_rows_json(text, std::move(preview.results));
  text += tail;
  return text;
}

Result<ImportPreviewBuild> build_import_preview(const library::Connection& connection,
                                                const std::filesystem::path& txt_path,
                                                const MatchPreferences& preferences,
                                                std::span<const TrackSelection> locked_tracks,
                                                const ProgressSink& sink, WriterTracks writer_tracks) {
  sink(ProgressStage::Preparing, 0, 0);
  auto text = read_track_list_text(txt_path);
  if (!text) return std::move(text).error();
  auto catalog = library::load_catalog_tracks(connection, sink);
  if (!catalog) return std::move(catalog).error();
  // The catalog's pages are read: the matching's index takes their room.
  connection.release_cached_pages();
  // The catalog must outlive this call, as its resolved files and its counts are still used below.
  auto rows = match_track_list(catalog->tracks, *text, preferences, locked_tracks, sink, writer_tracks);
  if (!rows) return std::move(rows).error();
  // The catalog has resolved every path it kept; the stage reuses them.
  if (auto attached = attach_catalog_metadata(connection, *rows, &catalog->resolved_files, sink);
      !attached) {
    return std::move(attached).error();
  }
  return ImportPreviewBuild{track_list_file_name(txt_path), std::move(rows).value(),
                            import_summary(*catalog)};
}

// Counts first and strips afterwards, because matched_count depends on the planned tracks. Of 10
// rows with 7 planned and 2 duplicates, the counts are 7 matched, 3 not matched and 2 duplicate.
ImportPreview import_preview(ImportPreviewBuild build) {
  ImportPreview preview;
  preview.file_name = std::move(build.file_name);
  preview.requested_count = build.rows.size();
  for (const PreviewLine& row : build.rows) {
    if (row.planned_track) ++preview.matched_count;
    if (row.status == LineStatus::Duplicate) ++preview.duplicate_count;
  }
  // Cannot wrap below zero, since each row adds at most one to the matched count.
  preview.not_matched_count = preview.requested_count - preview.matched_count;
  for (PreviewLine& row : build.rows) drop_writer_fields(row);
  preview.results = std::move(build.rows);
  preview.scan_summary = build.summary;
  return preview;
}

}  // namespace vaskel::matching
