#include "library/catalog.hpp"

#include <optional>
#include <string>
#include <unordered_set>

#include "common/fill.hpp"
#include "library/connection_library_folder.hpp"
#include "library/hot_cues.hpp"
#include "library/positive_id.hpp"
#include "library/single_row.hpp"
#include "library/stems_index.hpp"
#include "library/streaming_track.hpp"
#include "library/track_file.hpp"

namespace vaskel::library {

namespace {

constexpr std::string_view kCountSql =
    "SELECT COUNT(*) FROM Track WHERE originDatabaseUuid IS NOT NULL AND originTrackId IS NOT NULL";
constexpr std::string_view kLibraryUuidSql = "SELECT uuid FROM Information LIMIT 1";

// The columns of the catalog statement.
enum Column {
  kTrackId,
  kOriginDatabaseUuid,
  kOriginTrackId,
  kArtist,
  kTitle,  // the title, else the file name
  kFilename,
  kAlbum,
  kPath,
  kQuickCues,
  kStreamingSource,
  kUri,
  kIsAvailable,
  kTimeLastPlayed,
};

constexpr std::int64_t kAvailable = 1;

// What the catalog statement's loop works with.
struct CatalogRun {
  const ProgressSink& progress;
  TrackFileResolver files;
  StemsIndex stems;
  std::string library_uuid;
  std::uint64_t expected = 0;
  // The path texts met so far that did not resolve; those that did are in
  // the catalog's resolved files.
  std::unordered_set<std::string> unresolved;
  TrackCatalog catalog;
};

// Whether the path text names an audio file, resolving each text once.
bool resolves_once(CatalogRun& run, const std::string& path_text) {
  auto& resolved = run.catalog.resolved_files;
  const auto place = resolved.lower_bound(path_text);
  if (place != resolved.end() && place->first == path_text) return true;
  if (run.unresolved.contains(path_text)) return false;
  auto file = run.files.resolve(path_text);
  if (!file) {
    run.unresolved.insert(path_text);
    return false;
  }
  resolved.emplace_hint(place, path_text, std::move(*file));
  return true;
}

// The columns that only a kept track needs, read once it is known to be kept.
Result<CatalogTrack> read_kept_track(const Statement& row, std::string database_uuid,
                                     std::int64_t origin_track_id, std::string path, bool stems) {
  CatalogTrack track;
  track.database_uuid = std::move(database_uuid);
  track.origin_track_id = origin_track_id;
  track.path = std::move(path);
  track.stems = stems;
  for (auto [column, field] : {std::pair{kArtist, &track.artist}, std::pair{kTitle, &track.title},
                               std::pair{kFilename, &track.filename}, std::pair{kAlbum, &track.album}}) {
    auto text = row.text(column);
    if (!text) return std::move(text).error();
    *field = std::move(*text);
  }
  const auto quick_cues = row.optional_blob(kQuickCues);
  if (!quick_cues) return quick_cues.error();
  track.cue_point_count = count_hot_cues(*quick_cues);
  track.last_played = positive_id_from_value(row.value(kTimeLastPlayed));
  return track;
}

// Classifies one record: counted as streaming or unavailable, or kept.
Result<void> read_record(CatalogRun& run, const Statement& row, std::uint64_t& records) {
  const auto track_id = row.integer(kTrackId);
  if (!track_id) return track_id.error();
  auto database_uuid = row.text(kOriginDatabaseUuid);
  if (!database_uuid) return std::move(database_uuid).error();
  const auto origin_track_id = row.integer(kOriginTrackId);
  if (!origin_track_id) return origin_track_id.error();
  auto path = row.text(kPath);
  if (!path) return std::move(path).error();
  const auto streaming_source = row.text(kStreamingSource);
  if (!streaming_source) return streaming_source.error();
  const auto uri = row.text(kUri);
  if (!uri) return uri.error();

  ++records;
  if (is_streaming_track(*streaming_source, *uri, *path)) {
    ++run.catalog.excluded_streaming;
    return {};
  }
  const auto available = row.integer(kIsAvailable);
  if (!available) return available.error();
  if (*available != kAvailable || !resolves_once(run, *path)) {
    ++run.catalog.excluded_unavailable;
    return {};
  }
  const bool stems = has_stems(run.stems, *track_id, run.library_uuid, *origin_track_id, *database_uuid);
  auto track = read_kept_track(row, std::move(*database_uuid), *origin_track_id, std::move(*path), stems);
  if (!track) return std::move(track).error();
  run.catalog.tracks.push_back(std::move(*track));
  return {};
}

Result<void> read_records(CatalogRun& run, const Connection& connection) {
  auto statement = Statement::prepare(connection, kCatalogSql);
  if (!statement) return fail(fill_in("Cannot read library tracks: {}", statement.error().message));
  std::uint64_t records = 0;
  while (true) {
    auto row = statement->step();
    if (!row) return std::move(row).error();
    if (!*row) break;
    run.progress(ProgressStage::Scanning, records, run.expected);
    if (auto read = read_record(run, *statement, records); !read) return read;
  }
  run.progress(ProgressStage::Scanning, records, run.expected);
  run.catalog.total_records = records;
  return {};
}

}  // namespace

Result<TrackCatalog> load_catalog_tracks(const Connection& connection, const ProgressSink& progress) {
  progress(ProgressStage::Preparing, 0, 0);
  const auto library_folder = connection_library_folder(
      connection, {kNoCurrentLibraryPathMessage, kInvalidEngineLibraryPathMessage});
  if (!library_folder) return library_folder.error();
  auto context = resolve_media_root(*library_folder);
  if (!context) return fail(std::string(kNoMediaRootMessage));
  CatalogRun run{.progress = progress,
                 .files = TrackFileResolver(std::move(*context)),
                 .stems = scan_stems(*library_folder)};

  const auto expected = query_integer(connection, kCountSql);
  if (!expected) return expected.error();
  run.expected = static_cast<std::uint64_t>(*expected);
  // Most records are kept: one allocation rather than repeated growth.
  run.catalog.tracks.reserve(run.expected);
  progress(ProgressStage::Scanning, 0, run.expected);

  auto uuid_statement = Statement::prepare(connection, kLibraryUuidSql);
  if (!uuid_statement) return std::move(uuid_statement).error();
  auto library_uuid = query_row_text(*uuid_statement);
  if (!library_uuid) return std::move(library_uuid).error();
  run.library_uuid = std::move(*library_uuid);

  if (auto read = read_records(run, connection); !read) return std::move(read).error();
  run.catalog.eligible_tracks = run.catalog.tracks.size();
  return std::move(run.catalog);
}

}  // namespace vaskel::library
