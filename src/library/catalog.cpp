#include "library/catalog.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes_in_flight.hpp"
#include "common/fill.hpp"
#include "common/ordered_work.hpp"
#include "common/worker_threads.hpp"
#include "library/connection_library_folder.hpp"
#include "library/detail/catalog_record.hpp"
#include "library/detail/track_order.hpp"
#include "library/single_row.hpp"
#include "library/stems_index.hpp"
#include "library/tables/information_table.hpp"
#include "library/tables/track_table.hpp"
#include "library/text_numbers.hpp"
#include "library/track_file.hpp"

namespace vaskel::library {

namespace {

using detail::PendingRecord;

// Records pass from the helpers to the settling thread in chunks of up to
// so many rows or bytes of values and texts, whichever comes first: the
// threads meet once per chunk. The chunks read ahead hold at most
// kBytesInFlight between them, and one row more: long texts make few
// chunks of few rows rather than hold much of the library in memory,
// however many threads read ahead. Small chunks keep every helper busy
// within that bound.
constexpr std::size_t kRowsPerChunk = 256;
constexpr std::size_t kBytesPerChunk = std::size_t{256} << 10;
constexpr std::size_t kBytesInFlight = std::size_t{4} << 20;
// Chunks begun beyond the one being settled, per thread: enough to keep
// every helper busy while the statement steps on.
constexpr std::size_t kChunksPerThread = 2;

// Rows as read and classified, the first stage of a chunk.
struct RowChunk {
  detail::CatalogRows rows;
  std::vector<PendingRecord> records;  // one per row, and a failure to step after them
  std::optional<Error> step_failure;   // what ended the reading after the rows
};

// What one chunk of rows becomes on its way to the settling thread; its
// buffers serve the chunks after it, passing between the two stages.
struct RecordChunk {
  detail::CatalogRows rows;
  std::vector<PendingRecord> records;
  std::vector<std::size_t> new_texts;  // the records whose path texts were met first here
  NumberedFiles files;                 // those texts' audio files, in the same order
};

// The stems index, scanned on a helper beside the first statements and
// records; needed from the first local record on, by whichever thread
// meets one first.
class StemsScan {
 public:
  explicit StemsScan(std::filesystem::path library_folder)
      : folder_(std::move(library_folder)),
        scan_(1, 1,
              {.begin = [](std::size_t number, std::optional<StemsLookup>&) { return number == 0; },
               .work = [this](std::optional<StemsLookup>& index, std::size_t) {
                 index.emplace(scan_stems(folder_));
               }}) {}

  // What the scan threw is thrown to every thread that asks, not only to
  // the first.
  const StemsLookup& index() {
    std::call_once(taken_, [this] {
      try {
        index_ = std::move(*scan_.take());
      } catch (...) {
        failure_ = std::current_exception();
      }
    });
    if (failure_) std::rethrow_exception(failure_);
    return *index_;
  }

 private:
  const std::filesystem::path folder_;
  std::once_flag taken_;
  std::optional<StemsLookup> index_;
  std::exception_ptr failure_;
  OrderedWork<std::optional<StemsLookup>> scan_;  // last: its helper stops before the folder goes
};

// What the catalog statement's loop works with.
struct CatalogRun {
  const ProgressSink& progress;
  TrackFileResolver files;
  StemsScan stems;
  std::string library_uuid;
  std::uint64_t expected = 0;
  TextsOwner texts = TextsOwner::made();  // the kept tracks'
  // Every distinct path text met, which the kept tracks view.
  std::shared_ptr<TextNumbers> path_texts = std::make_shared<TextNumbers>();
  NumberedFiles text_files;                            // the audio file of each, by its number
  TrackCatalog catalog;                                // its tracks in the table's order until sorted
  std::vector<detail::NullKeys> null_keys;             // of each track
  detail::OrderCollations collations{};
  // The failure of the record that sorts first among those that failed:
  // the one the statement's order would have met first.
  struct Failure {
    Error error;
    detail::OwnedOrderKey key;
  };
  std::optional<Failure> failure;
};

// A record that cannot be read or kept: it fails the load unless one that
// sorts before it fails too. Records equal in order keep the table's
// order, so the first met of them stays.
void note_failure(CatalogRun& run, const detail::CatalogRowRef& row, Error error) {
  const detail::OrderKey key = detail::order_key(row);
  if (run.failure && !detail::sorts_before(key, run.failure->key.view(), run.collations)) return;
  run.failure.emplace(CatalogRun::Failure{std::move(error), detail::OwnedOrderKey(key)});
}

// The tracks put in the statement's order, moved along the permutation's
// cycles so that no second list of tracks is made.
void sort_tracks(CatalogRun& run) {
  std::vector<CatalogTrack>& tracks = run.catalog.tracks;
  std::vector<std::uint32_t> order = detail::catalog_order(tracks, run.null_keys, run.collations);
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    CatalogTrack held = std::move(tracks[start]);
    std::uint32_t at = static_cast<std::uint32_t>(start);
    while (order[at] != start) {
      const std::uint32_t from = order[at];
      tracks[at] = std::move(tracks[from]);
      order[at] = at;
      at = from;
    }
    tracks[at] = std::move(held);
    order[at] = at;
  }
  run.null_keys = std::vector<detail::NullKeys>();  // not {}, which would keep the buffer
}

// Counts or keeps one record, in the table's order, as if it had just been
// read: its report first, then its verdict. A kept track's columns are read
// here, on the thread that keeps the catalog's texts. Only a
// failure to step ends the reading here: a record that fails is kept for
// the end, where the first in the statement's order is the load's failure.
Result<void> settle_record(CatalogRun& run, const detail::CatalogRowRef& row,
                           const detail::CatalogColumnNames& names, PendingRecord& record, std::uint64_t& records) {
  // A failure to step follows the last row read: no report of its own.
  if (record.kind != PendingRecord::Kind::StepFailed) {
    run.progress(ProgressStage::Scanning, records, run.expected);
    ++records;
  }
  switch (record.kind) {
    case PendingRecord::Kind::StepFailed: return std::move(record.error);
    case PendingRecord::Kind::Unreadable: note_failure(run, row, std::move(record.error)); return {};
    case PendingRecord::Kind::Streaming: ++run.catalog.excluded_streaming; return {};
    case PendingRecord::Kind::Unavailable: ++run.catalog.excluded_unavailable; return {};
    case PendingRecord::Kind::Local: break;
  }
  if (!run.text_files.has_file(record.text_number)) {
    ++run.catalog.excluded_unavailable;
    return {};
  }
  auto kept = detail::read_kept_track(row, names, record, *run.texts);
  if (!kept) {
    note_failure(run, row, std::move(kept).error());
    return {};
  }
  CatalogTrack& track = *kept;
  track.texts = run.texts;
  track.stems = record.stems;
  run.catalog.tracks.push_back(std::move(track));
  run.null_keys.push_back(record.null_keys);
  return {};
}

// The catalog's rows in the table's order, in chunks that pass through two
// stages, each run one chunk at a time and in order on whichever thread
// begins the chunk, so that the two run side by side: the statement stepped
// and each row copied out (only the stepping thread uses the connection
// meanwhile), then each path text numbered the first time it is met. The
// rows are classified between the two and their files checked after, on
// the helpers. Stepping stops after the last row or a failure to step.
class ChunkReader {
 public:
  ChunkReader(Statement& statement, TextNumbers& path_texts, BytesInFlight& in_flight)
      : statement_(statement),
        path_texts_(path_texts),
        in_flight_(in_flight),
        names_(detail::catalog_column_names(statement)) {}

  const detail::CatalogColumnNames& names() const { return names_; }

  // A chunk begins once the chunks before it leave room, and takes rows
  // while they do; it takes one row at least. Its bytes stay in flight
  // until the settling thread gives them back.
  bool read(RowChunk& chunk) {
    chunk.rows.clear(2 * kBytesPerChunk);
    chunk.step_failure.reset();
    if (!ended_ && !in_flight_.wait_for_room()) ended_ = true;
    while (!ended_ && chunk.rows.size() < kRowsPerChunk && chunk.rows.bytes() < kBytesPerChunk &&
           (chunk.rows.size() == 0 || in_flight_.has_room())) {
      auto row = statement_.step();
      if (!row || !*row) {
        ended_ = true;
        if (!row) chunk.step_failure = std::move(row).error();
        break;
      }
      const std::size_t before = chunk.rows.bytes();
      chunk.rows.append(statement_);
      in_flight_.take(chunk.rows.bytes() - before);
    }
    return chunk.rows.size() > 0 || chunk.step_failure;
  }

  void classify(RowChunk& chunk) const {
    chunk.records.clear();
    for (std::size_t row = 0; row < chunk.rows.size(); ++row) {
      chunk.records.push_back(detail::classify_catalog_record({chunk.rows, row}, names_));
    }
    if (chunk.step_failure) chunk.records.push_back({PendingRecord::Kind::StepFailed, std::move(*chunk.step_failure)});
  }

  // Takes over the classified rows, giving `chunk`'s buffers back to them.
  void number_texts(RowChunk& rows, RecordChunk& chunk) {
    std::swap(chunk.rows, rows.rows);
    std::swap(chunk.records, rows.records);
    chunk.new_texts.clear();
    chunk.files.clear();
    for (std::size_t i = 0; i < chunk.records.size(); ++i) {
      PendingRecord& record = chunk.records[i];
      if (record.kind != PendingRecord::Kind::Local) continue;
      const auto [number, added] = path_texts_.add(record.path);
      record.text_number = number;
      record.path = path_texts_.text(number);  // outlives the row
      if (added) chunk.new_texts.push_back(i);
    }
  }

 private:
  Statement& statement_;
  TextNumbers& path_texts_;
  BytesInFlight& in_flight_;
  const detail::CatalogColumnNames names_;
  bool ended_ = false;
};

// What each record's settling needs beyond its row, found on a helper:
// the new path texts' files checked (the slow part of a chunk), the hot
// cues counted, the stems looked up.
void work_on_chunk(RecordChunk& chunk, CatalogRun& run) {
  for (const std::size_t record : chunk.new_texts) {
    const std::optional<std::string> file = run.files.resolve(chunk.records[record].path);
    chunk.files.add(chunk.records[record].path, file ? std::string_view(*file) : std::string_view());
  }
  for (std::size_t row = 0; row < chunk.rows.size(); ++row) chunk.rows.count_hot_cues(row);
  for (PendingRecord& record : chunk.records) {
    if (record.kind != PendingRecord::Kind::Local) continue;
    record.stems =
        run.stems.index().has_stems(record.track_id, run.library_uuid, record.origin_track_id, record.database_uuid);
  }
}

// Stops the reading ahead when the settling thread leaves, whichever way.
struct StopOnLeaving {
  BytesInFlight& in_flight;
  ~StopOnLeaving() { in_flight.stop(); }
};

// The chunks are settled in order on this thread while the helpers step,
// read and check the next ones; the kept tracks are sorted once all are
// read. The catalog statement itself is compiled, never stepped, so that a
// library it does not fit fails with its message.
//
// The read-ahead's threads, and what each waits for:
//   - this one, the settling thread, takes the chunks from `chunks` in
//     order, settles their records and gives their bytes back to
//     `in_flight`. It waits only for the chunk it needs next, and only
//     while another thread begins or checks that very chunk: when none
//     does, it does so itself, down to reading its rows.
//   - the stepper, `rows`' one helper, reads chunks (the only thread on
//     the statement while it does) and classifies them. Before each chunk
//     it waits for room in `in_flight`, and for a free place of `rows`: a
//     chunk's place is free once the chunk after it is taken into the
//     second stage.
//   - the checkers, `chunks`' helpers, begin chunks by taking them from
//     `rows` (waiting for the stepper, or reading and classifying one
//     themselves) and numbering their path texts, and check their files,
//     count their hot cues and look up their stems. They wait for a place
//     of `chunks`, which this thread gives up by asking for the next
//     chunk, and, when they read a chunk themselves, for room.
//   - the stems scan's helper (StemsScan) reads its folder once and waits
//     for nothing; whichever thread works on the first local record waits
//     for it there.
// None waits on itself, nor in a ring: a chunk is read only once every
// chunk before it is read, and every place and byte is given up by a
// thread that does not wait on the one that wants it. Bytes come back only
// from this thread, which never waits for room: it reads a chunk only when
// it needs that very one, all those before it settled and their bytes
// given back. A reader that waits for room holds no bytes of its chunk,
// and the chunks before it, which hold the bytes, pass through every stage
// without it. With no helpers, every stage runs inside this thread's
// take(), one chunk at a time.
//
// Leaving, whichever way: `stop_reading` goes first and wakes a reader
// waiting for room for good, since no byte will come back; then `chunks`
// joins its checkers, one of whom may wait in `rows`' take(), which
// `rows`, joined after, still answers; `reader` and `in_flight` outlive
// both.
Result<void> read_records(CatalogRun& run, const Connection& connection) {
  if (auto ordered = Statement::prepare(connection, kCatalogSql); !ordered) {
    return fail(fill_in("Cannot read library tracks: {}", ordered.error().message));
  }
  run.collations = detail::catalog_order_collations(connection);
  auto statement = Statement::prepare(connection, catalog_in_table_order_sql());
  if (!statement) return fail(fill_in("Cannot read library tracks: {}", statement.error().message));
  BytesInFlight in_flight(kBytesInFlight);
  ChunkReader reader(*statement, *run.path_texts, in_flight);
  // One helper steps; the others number and check the files, and classify
  // whatever rows wait. With one helper only, a checker shares its core
  // with the stepper, which waits whenever the checks fall behind.
  const std::size_t helpers = helper_threads();
  const std::size_t checkers = helpers < 2 ? helpers : helpers - 1;
  OrderedWork<RowChunk> rows(std::min<std::size_t>(helpers, 1), kChunksPerThread * 2,
                             {.begin = [&](std::size_t, RowChunk& chunk) { return reader.read(chunk); },
                              .work = [&](RowChunk& chunk, std::size_t) { reader.classify(chunk); }});
  OrderedWork<RecordChunk> chunks(
      checkers, kChunksPerThread * (checkers + 1),
      {.begin =
           [&](std::size_t, RecordChunk& chunk) {
             RowChunk* read = rows.take();
             if (read != nullptr) reader.number_texts(*read, chunk);
             return read != nullptr;
           },
       .work = [&](RecordChunk& chunk, std::size_t) { work_on_chunk(chunk, run); }});
  // However the reading ends, a reader waiting for room goes before the
  // helpers are joined.
  const StopOnLeaving stop_reading{in_flight};
  std::uint64_t records = 0;
  while (RecordChunk* chunk = chunks.take()) {
    run.text_files.append(chunk->files);
    for (std::size_t i = 0; i < chunk->records.size(); ++i) {
      const detail::CatalogRowRef row{chunk->rows, i};
      if (auto settled = settle_record(run, row, reader.names(), chunk->records[i], records); !settled) return settled;
    }
    const std::size_t settled_bytes = chunk->rows.bytes();
    chunk->rows.clear(2 * kBytesPerChunk);  // a buffer grown by long texts goes now, not when reused
    in_flight.give_back(settled_bytes);
  }
  if (run.failure) return std::move(run.failure->error);
  sort_tracks(run);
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
                 .stems = StemsScan(*library_folder)};

  const auto expected = query_integer(connection, kCatalogRecordCountSql);
  if (!expected) return expected.error();
  run.expected = static_cast<std::uint64_t>(*expected);
  // Most records are kept, with paths of their own: one allocation each
  // rather than repeated growth.
  run.catalog.tracks.reserve(run.expected);
  run.null_keys.reserve(run.expected);
  run.path_texts->reserve(run.expected);
  progress(ProgressStage::Scanning, 0, run.expected);

  auto uuid_statement = Statement::prepare(connection, kLibraryUuidSql);
  if (!uuid_statement) return std::move(uuid_statement).error();
  auto library_uuid = query_row_text(*uuid_statement);
  if (!library_uuid) return std::move(library_uuid).error();
  run.library_uuid = std::move(*library_uuid);

  if (auto read = read_records(run, connection); !read) return std::move(read).error();
  run.catalog.eligible_tracks = run.catalog.tracks.size();
  run.texts->hold(run.path_texts);
  run.catalog.resolved_files = ResolvedFiles(std::move(run.path_texts), std::move(run.text_files));
  return std::move(run.catalog);
}

}  // namespace vaskel::library
