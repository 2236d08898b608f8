#include "library/catalog.hpp"

#include <deque>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/fill.hpp"
#include "library/connection_library_folder.hpp"
#include "library/detail/work_ahead.hpp"
#include "library/hot_cues.hpp"
#include "library/page_cache.hpp"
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

// How far reading runs ahead of the records settled: enough to keep every
// helper busy with file checks while the records are read.
constexpr std::size_t kRecordsAhead = 1024;
// Path texts go to the helpers in batches, so that the threads meet once
// per batch rather than once per file.
constexpr std::size_t kChecksPerBatch = 64;

// The audio files of a batch of path texts, in the batch's order.
using CheckedFiles = std::vector<std::optional<std::string>>;

// Where the one resolution of a path text is: the batch, and its place in it.
struct Resolution {
  std::size_t batch = 0;
  std::size_t index = 0;
};

// What the catalog statement's loop works with.
struct CatalogRun {
  const ProgressSink& progress;
  TrackFileResolver files;
  // Scanned beside the first statements and records; needed from the
  // first kept track on.
  std::future<StemsIndex> stems_scan;
  std::optional<StemsIndex> stems;
  std::string library_uuid;
  std::uint64_t expected = 0;
  std::unordered_map<std::string, Resolution> resolutions;  // every distinct path text met
  std::vector<std::string> batch;     // path texts not yet handed to the helpers
  std::size_t batches_handed = 0;     // the number of the batch being filled
  detail::WorkAhead<CheckedFiles> checks{detail::file_check_helpers()};  // after `files`
  TrackCatalog catalog;

  // Where the path text's resolution will be, started when the text is new.
  Resolution resolution_of(const std::string& path_text) {
    auto [known, added] = resolutions.try_emplace(path_text);
    if (added) {
      known->second = {batches_handed, batch.size()};
      batch.push_back(path_text);
      if (batch.size() == kChecksPerBatch) hand_over();
    }
    return known->second;
  }

  void hand_over() {
    checks.add([this, texts = std::move(batch)] {
      CheckedFiles found;
      found.reserve(texts.size());
      for (const std::string& text : texts) found.push_back(files.resolve(text));
      return found;
    });
    batch.clear();
    ++batches_handed;
  }

  // The audio file of a resolution, waiting for it as needed.
  std::optional<std::string>& file_of(const Resolution& resolution) {
    if (resolution.batch != settling_batch) {
      if (resolution.batch == batches_handed) hand_over();
      settling = &checks.wait(resolution.batch);
      settling_batch = resolution.batch;
    }
    return (*settling)[resolution.index];
  }

  const StemsIndex& stems_index() {
    if (!stems) stems = stems_scan.get();
    return *stems;
  }

  // The batch of the records being settled, most of which share it.
  std::size_t settling_batch = std::numeric_limits<std::size_t>::max();
  CheckedFiles* settling = nullptr;
};

// A record as read, before its audio file is known. Failures to read it
// are kept for their turn, when the records before it have been settled.
struct PendingRecord {
  enum class Kind { Unreadable, Streaming, Unavailable, Local };
  Kind kind = Kind::Unreadable;
  Error error;                       // unreadable, or a local track's kept columns unreadable
  std::int64_t track_id = 0;         // of a local track, as the rest:
  Resolution resolution;             // of its path text
  std::optional<CatalogTrack> track;  // none when `error` says why its columns cannot be read
};

PendingRecord unreadable(Error error) { return {PendingRecord::Kind::Unreadable, std::move(error)}; }

// The columns that only a kept track needs. They are read ahead for every
// local track, and a failure counts only once the track's file is found.
Result<CatalogTrack> read_kept_track(const Statement& row, std::string database_uuid,
                                     std::int64_t origin_track_id, std::string path) {
  CatalogTrack track;
  track.database_uuid = std::move(database_uuid);
  track.origin_track_id = origin_track_id;
  track.path = std::move(path);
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

// Classifies one record as streaming, unavailable or local, and starts the
// resolution of a local track's path text.
PendingRecord read_record(CatalogRun& run, const Statement& row) {
  const auto track_id = row.integer(kTrackId);
  if (!track_id) return unreadable(track_id.error());
  auto database_uuid = row.text(kOriginDatabaseUuid);
  if (!database_uuid) return unreadable(std::move(database_uuid).error());
  const auto origin_track_id = row.integer(kOriginTrackId);
  if (!origin_track_id) return unreadable(origin_track_id.error());
  auto path = row.text(kPath);
  if (!path) return unreadable(std::move(path).error());
  const auto streaming_source = row.text(kStreamingSource);
  if (!streaming_source) return unreadable(streaming_source.error());
  const auto uri = row.text(kUri);
  if (!uri) return unreadable(uri.error());
  if (is_streaming_track(*streaming_source, *uri, *path)) return {PendingRecord::Kind::Streaming};
  const auto available = row.integer(kIsAvailable);
  if (!available) return unreadable(available.error());
  if (*available != kAvailable) return {PendingRecord::Kind::Unavailable};

  PendingRecord record{PendingRecord::Kind::Local};
  record.track_id = *track_id;
  record.resolution = run.resolution_of(*path);
  auto track = read_kept_track(row, std::move(*database_uuid), *origin_track_id, std::move(*path));
  if (track) {
    record.track = std::move(*track);
  } else {
    record.error = std::move(track).error();
  }
  return record;
}

// Counts or keeps one record, in the order of the rows, as if it had just
// been read: its report first, then its verdict.
Result<void> settle_record(CatalogRun& run, PendingRecord& record, std::uint64_t& records) {
  run.progress(ProgressStage::Scanning, records, run.expected);
  switch (record.kind) {
    case PendingRecord::Kind::Unreadable: return std::move(record.error);
    case PendingRecord::Kind::Streaming:
      ++records;
      ++run.catalog.excluded_streaming;
      return {};
    case PendingRecord::Kind::Unavailable:
      ++records;
      ++run.catalog.excluded_unavailable;
      return {};
    case PendingRecord::Kind::Local: break;
  }
  ++records;
  if (!run.file_of(record.resolution)) {
    ++run.catalog.excluded_unavailable;
    return {};
  }
  if (!record.track) return std::move(record.error);
  CatalogTrack& track = *record.track;
  track.stems = has_stems(run.stems_index(), record.track_id, run.library_uuid, track.origin_track_id,
                          track.database_uuid);
  run.catalog.tracks.push_back(std::move(track));
  return {};
}

// The rows are read ahead of their verdicts, so that the file checks of
// the next records run on the helpers while this thread settles the
// records in order; a failure to step is answered in its turn too.
Result<void> read_records(CatalogRun& run, const Connection& connection) {
  auto statement = Statement::prepare(connection, kCatalogSql);
  if (!statement) return fail(fill_in("Cannot read library tracks: {}", statement.error().message));
  std::deque<PendingRecord> ahead;
  std::optional<Error> step_failure;
  std::uint64_t records = 0;
  for (;;) {
    auto row = statement->step();
    if (!row) {
      step_failure = std::move(row).error();
      break;
    }
    if (!*row) break;
    ahead.push_back(read_record(run, *statement));
    // The load ends at an unreadable record at the latest.
    if (ahead.back().kind == PendingRecord::Kind::Unreadable) break;
    if (ahead.size() > kRecordsAhead) {
      if (auto settled = settle_record(run, ahead.front(), records); !settled) return settled;
      ahead.pop_front();
    }
  }
  for (; !ahead.empty(); ahead.pop_front()) {
    if (auto settled = settle_record(run, ahead.front(), records); !settled) return settled;
  }
  if (step_failure) return std::move(*step_failure);
  run.progress(ProgressStage::Scanning, records, run.expected);
  run.catalog.total_records = records;
  return {};
}

// The path texts that named an audio file, with that file; the texts move
// over rather than being copied.
ResolvedFiles resolved_files(CatalogRun& run) {
  ResolvedFiles resolved;
  resolved.reserve(run.resolutions.size());
  while (!run.resolutions.empty()) {
    auto met = run.resolutions.extract(run.resolutions.begin());
    if (auto& file = run.file_of(met.mapped())) resolved.emplace(std::move(met.key()), std::move(*file));
  }
  return resolved;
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
                 .stems_scan = std::async(std::launch::async, [folder = *library_folder] { return scan_stems(folder); })};

  const auto expected = query_integer(connection, kCountSql);
  if (!expected) return expected.error();
  // After a first statement, which has read the schema the setting needs.
  enlarge_page_cache(connection);
  run.expected = static_cast<std::uint64_t>(*expected);
  // Most records are kept, with paths of their own: one allocation each
  // rather than repeated growth.
  run.catalog.tracks.reserve(run.expected);
  run.resolutions.reserve(run.expected);
  progress(ProgressStage::Scanning, 0, run.expected);

  auto uuid_statement = Statement::prepare(connection, kLibraryUuidSql);
  if (!uuid_statement) return std::move(uuid_statement).error();
  auto library_uuid = query_row_text(*uuid_statement);
  if (!library_uuid) return std::move(library_uuid).error();
  run.library_uuid = std::move(*library_uuid);

  if (auto read = read_records(run, connection); !read) return std::move(read).error();
  run.catalog.eligible_tracks = run.catalog.tracks.size();
  run.catalog.resolved_files = resolved_files(run);
  return std::move(run.catalog);
}

}  // namespace vaskel::library
