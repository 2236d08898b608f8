#include "library/catalog.hpp"

#include <deque>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "common/fill.hpp"
#include "library/connection_library_folder.hpp"
#include "library/detail/batched_work.hpp"
#include "library/detail/catalog_record.hpp"
#include "library/detail/hand_off.hpp"
#include "library/page_cache.hpp"
#include "library/single_row.hpp"
#include "library/stems_index.hpp"
#include "library/text_numbers.hpp"
#include "library/track_file.hpp"

namespace vaskel::library {

namespace {

constexpr std::string_view kCountSql =
    "SELECT COUNT(*) FROM Track WHERE originDatabaseUuid IS NOT NULL AND originTrackId IS NOT NULL";
constexpr std::string_view kLibraryUuidSql = "SELECT uuid FROM Information LIMIT 1";

using detail::PendingRecord;

// How far the settling runs behind the records read: enough to keep every
// helper busy with file checks while the records are read.
constexpr std::size_t kRecordsAhead = 1024;
// Rows pass from the reading thread to the settling one in chunks, and a
// few chunks may wait: the reading thread gets ahead of a slow moment of
// the settling one without holding much of the library in memory.
constexpr std::size_t kRowsPerChunk = 256;
constexpr std::size_t kChunksWaiting = 8;
// Path texts per batch of file checks.
constexpr std::size_t kChecksPerBatch = 64;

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
  TextNumbers path_texts;                   // every distinct path text met
  std::vector<detail::WorkPlace> checked;  // where each one's audio file will be, by its number
  // After `files`, which the helpers use.
  detail::BatchedWork<std::optional<std::string>> checks{
      kChecksPerBatch, [this](const std::string& text) { return files.resolve(text); }};
  TrackCatalog catalog;

  // Where the path text's audio file will be, its check started when the
  // text is new.
  detail::WorkPlace resolution_of(const std::string& path_text) {
    const auto [number, added] = path_texts.add(path_text);
    if (added) checked.push_back(checks.add(path_text));
    return checked[number];
  }

  // The audio file of a resolution, waiting for it as needed.
  std::optional<std::string>& file_of(const detail::WorkPlace& resolution) { return checks.result(resolution); }

  const StemsIndex& stems_index() {
    if (!stems) stems = stems_scan.get();
    return *stems;
  }
};

// Counts or keeps one record, in the order of the rows, as if it had just
// been read: its report first, then its verdict.
Result<void> settle_record(CatalogRun& run, PendingRecord& record, std::uint64_t& records) {
  // A failure to step follows the last row read: no report of its own.
  if (record.kind == PendingRecord::Kind::StepFailed) return std::move(record.error);
  run.progress(ProgressStage::Scanning, records, run.expected);
  switch (record.kind) {
    case PendingRecord::Kind::StepFailed:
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
  track.path = std::move(record.path);
  track.stems = has_stems(run.stems_index(), record.track_id, run.library_uuid, track.origin_track_id,
                          track.database_uuid);
  run.catalog.tracks.push_back(std::move(track));
  return {};
}

// A row as the reading thread passes it on, or the failure to step that
// ended the rows.
struct ReadRow {
  detail::CatalogRow row;
  std::optional<Error> step_failure;
};

// The catalog statement stepped on a thread of its own, each row copied
// out as it comes: SQLite's work and everything done with the rows (their
// columns read, file checks, stems, counts) then run side by side. Only
// that thread uses the connection while it lives. It stops after the last
// row, a failure to step, or when the rows are no longer taken.
class RowReader {
 public:
  explicit RowReader(Statement& statement) : thread_([this, &statement] { read(statement); }) {}
  ~RowReader() { rows_.leave(); }  // before the thread is joined
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;

  // The next rows in their order, or none after the last.
  std::optional<std::vector<ReadRow>> take() { return rows_.take(); }

 private:
  void read(Statement& statement) {
    try {
      for (;;) {
        auto row = statement.step();
        if (!row) {
          rows_.give({{}, std::move(row).error()});
          break;
        }
        if (!*row) break;
        if (!rows_.give({detail::CatalogRow(statement), std::nullopt})) return;
      }
      rows_.finish();
    } catch (...) {
      rows_.finish(std::current_exception());
    }
  }

  detail::HandOff<ReadRow> rows_{kRowsPerChunk, kChunksWaiting};
  std::jthread thread_;  // last: started once the rest is ready
};

// The record of a row as it was read: a failure to step is answered in its
// turn too.
PendingRecord record_of(const ReadRow& read, const detail::CatalogColumnNames& names) {
  if (read.step_failure) return {PendingRecord::Kind::StepFailed, *read.step_failure};
  return detail::read_catalog_record(read.row, names);
}

// The records are settled behind the reading, so that the file checks of
// the next records run on the helpers while this thread settles the
// records in order. The load ends at an unreadable record at the latest:
// no row after it is looked at.
Result<void> read_records(CatalogRun& run, const Connection& connection) {
  auto statement = Statement::prepare(connection, kCatalogSql);
  if (!statement) return fail(fill_in("Cannot read library tracks: {}", statement.error().message));
  const detail::CatalogColumnNames names = detail::catalog_column_names(*statement);
  RowReader reader(*statement);
  std::deque<PendingRecord> ahead;
  std::uint64_t records = 0;
  bool ended = false;
  while (!ended) {
    auto rows = reader.take();
    if (!rows) break;
    for (const ReadRow& read : *rows) {
      PendingRecord record = record_of(read, names);
      ended = record.kind == PendingRecord::Kind::Unreadable || record.kind == PendingRecord::Kind::StepFailed;
      if (record.kind == PendingRecord::Kind::Local) record.resolution = run.resolution_of(record.path);
      ahead.push_back(std::move(record));
      if (ahead.size() > kRecordsAhead) {
        if (auto settled = settle_record(run, ahead.front(), records); !settled) return settled;
        ahead.pop_front();
      }
      if (ended) break;
    }
  }
  for (; !ahead.empty(); ahead.pop_front()) {
    if (auto settled = settle_record(run, ahead.front(), records); !settled) return settled;
  }
  run.progress(ProgressStage::Scanning, records, run.expected);
  run.catalog.total_records = records;
  return {};
}

// The path texts that named an audio file, with that file; each file's
// own text goes once it is copied.
ResolvedFiles resolved_files(CatalogRun& run) {
  ResolvedFiles resolved;
  resolved.reserve(run.path_texts.size());
  for (std::uint32_t number = 0; number < run.path_texts.size(); ++number) {
    if (auto& file = run.file_of(run.checked[number])) {
      resolved.emplace(run.path_texts.text(number), *file);
      file.reset();
    }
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
  const EnlargedPageCache page_cache(connection);
  run.expected = static_cast<std::uint64_t>(*expected);
  // Most records are kept, with paths of their own: one allocation each
  // rather than repeated growth.
  run.catalog.tracks.reserve(run.expected);
  run.path_texts.reserve(run.expected);
  run.checked.reserve(run.expected);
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
