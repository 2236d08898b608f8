/*
 * Carries a catalog row from SQLite's buffers to a finished track in stages. CatalogRows::append
 * copies the values, classify_catalog_record reads just enough of them to sort the row into a
 * kind, and read_kept_track reads the rest for a local one. A row's hot cues must have been
 * counted before read_kept_track, which takes the count from the cell. Separately, order_key gives
 * a row's place in the catalog's order, and track_sorts_after_artist compares finished tracks by
 * the same rules.
 */
#include "library/detail/catalog_record.hpp"

#include <utility>

#include "common/text.hpp"
#include "library/column_values.hpp"
#include "library/hot_cues.hpp"
#include "library/positive_id.hpp"
#include "library/streaming_track.hpp"

namespace vaskel::library::detail {

namespace {

// The columns of the catalog statement.
enum Column {
  // These values index the statement's result columns, so the order here must follow its select
  // list.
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
  kNullKeys,
};

// The NullKeys column comes last, at 13, after the 13 named columns; a column added in one place
// alone fails here.
static_assert(kNullKeys == kCatalogColumns && kNullKeys + 1 == kCopiedColumns);

// One bit per column, so that they combine: 5 marks both the artist and the path as NULL.
constexpr NullKeys kNullArtist = 1;
constexpr NullKeys kNullTitle = 2;
constexpr NullKeys kNullPath = 4;

constexpr std::int64_t kAvailable = 1;

// The row's typed readers, with the column names for their messages.
class TypedRow {
 public:
  TypedRow(const CatalogRowRef& row, const CatalogColumnNames& names) : row_(row), names_(names) {}
  Result<std::int64_t> integer(int column) const { return integer_value(row_.value(column), column, name(column)); }
  Result<std::string_view> text(int column) const { return text_value(row_.value(column), column, name(column)); }
  Result<std::optional<std::span<const std::uint8_t>>> optional_blob(int column) const {
    return optional_blob_value(row_.value(column), column, name(column));
  }
  ColumnValue value(int column) const { return row_.value(column); }

 private:
  // Handed to the value readers as a callable that refers to the stored name, so no string is
  // copied for each value read.
  struct ColumnName {
    const std::string& text;
    const std::string& operator()() const { return text; }
  };
  // There are names for the catalog's own columns only. kNullKeys would index past the end, which
  // is why null_keys_of takes its value straight from the row.
  ColumnName name(int column) const { return {names_[static_cast<std::size_t>(column)]}; }
  const CatalogRowRef& row_;
  const CatalogColumnNames& names_;
};

// The bytes of a text or blob; none for the other classes.
std::string_view bytes_of(const ColumnValue& value) {
  if (const auto* text = std::get_if<SqlTextBytes>(&value)) return text->bytes;
  if (const auto* blob = std::get_if<SqlBlobBytes>(&value)) {
    return std::string_view(reinterpret_cast<const char*>(blob->bytes.data()), blob->bytes.size());
  }
  return {};
}

OrderValue order_value(const ColumnValue& value) {
  OrderValue order{.kind = storage_class_of(value), .bytes = bytes_of(value)};
  if (const auto* integer = std::get_if<std::int64_t>(&value)) order.integer = *integer;
  if (const auto* real = std::get_if<double>(&value)) order.real = *real;
  return order;
}

NullKeys null_keys_of(const CatalogRowRef& row) {
  const ColumnValue keys = row.value(kNullKeys);
  const auto* bits = std::get_if<std::int64_t>(&keys);
  // A value that is not an integer counts as no bits set, so the columns are then ordered by what
  // they hold.
  return bits == nullptr ? 0 : static_cast<NullKeys>(*bits);
}

PendingRecord unreadable(Error error) { return {PendingRecord::Kind::Unreadable, std::move(error)}; }

// Texts found in the path (the file name, and the title that most file
// names hold) are viewed there rather than copied.
std::string_view kept_text(std::string_view text, std::string_view path, CatalogTexts& texts) {
  if (text.empty()) return {};
  // With the path "Music/Artist - Song.mp3", the text "Artist - Song" is found at 6 and becomes a
  // view of 13 bytes there. The path's bytes must therefore outlive the result.
  if (const std::size_t at = last_place_of(path, text); at != std::string_view::npos) {
    return path.substr(at, text.size());
  }
  return texts.keep(text);
}

}  // namespace

void CatalogRows::clear(std::size_t kept_bytes) {
  cells_.clear();
  bytes_.clear();
  // clear() leaves the capacity as it was, which is what lets the next rows reuse the buffer. The
  // shrink has to follow it, once no bytes are left to hold.
  if (bytes_.capacity() > kept_bytes) bytes_.shrink_to_fit();
}

void CatalogRows::append(const Statement& statement) {
  for (int column = 0; column < kCopiedColumns; ++column) {
    Cell& cell = cells_.emplace_back();
    const ColumnValue value = statement.value(column);
    cell.kind = storage_class_of(value);
    // A blob of exactly 4096 bytes is still copied; one of 4097 is counted here. The cell keeps
    // its Blob class, and `counted` stops count_hot_cues from taking the count for an offset and a
    // size.
    if (const auto* blob = std::get_if<SqlBlobBytes>(&value);
        blob != nullptr && column == kQuickCues && blob->bytes.size() > kLargestCopiedHotCues) {
      cell.integer = static_cast<std::int64_t>(library::count_hot_cues(blob->bytes));
      cell.counted = true;
      continue;
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) cell.integer = *integer;
    if (const auto* real = std::get_if<double>(&value)) cell.real = *real;
    if (cell.kind == StorageClass::Text || cell.kind == StorageClass::Blob) {
      const std::string_view bytes = bytes_of(value);
      // An offset rather than a pointer, as the insertion may move the buffer. It is taken before
      // the insertion: with 10 bytes held, a text of 4 gets begin 10 and size 4.
      cell.bytes = {static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(bytes.size())};
      bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
  }
}

void CatalogRows::count_hot_cues(std::size_t row) {
  Cell& cell = cells_[row * static_cast<std::size_t>(kCopiedColumns) + static_cast<std::size_t>(kQuickCues)];
  // The count overwrites the offset and size in the union, so a second pass would read the count
  // as a place in the buffer. A NULL cell is left with its 0.
  if (cell.kind != StorageClass::Blob || cell.counted) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(bytes_.data() + cell.bytes.begin);
  cell.integer = static_cast<std::int64_t>(library::count_hot_cues(std::span(bytes, cell.bytes.size)));
  cell.counted = true;
}

std::uint64_t CatalogRows::hot_cue_count(std::size_t row) const {
  // Meaningful for a blob only after counting; until then the same bytes hold its offset and size.
  return static_cast<std::uint64_t>(
      cells_[row * static_cast<std::size_t>(kCopiedColumns) + static_cast<std::size_t>(kQuickCues)].integer);
}

ColumnValue CatalogRows::value(std::size_t row, int column) const {
  const Cell& cell = cells_[row * static_cast<std::size_t>(kCopiedColumns) + static_cast<std::size_t>(column)];
  switch (cell.kind) {
    case StorageClass::Null: return nullptr;
    case StorageClass::Integer: return cell.integer;
    case StorageClass::Real: return cell.real;
    case StorageClass::Text: return SqlTextBytes{std::string_view(bytes_.data() + cell.bytes.begin, cell.bytes.size)};
    case StorageClass::Blob:
      // The hot-cue cell holds its count in place of bytes.
      if (column == kQuickCues) return SqlBlobBytes{};
      return SqlBlobBytes{std::span<const std::uint8_t>(
          reinterpret_cast<const std::uint8_t*>(bytes_.data() + cell.bytes.begin), cell.bytes.size)};
  }
  return nullptr;
}

CatalogColumnNames catalog_column_names(const Statement& statement) {
  CatalogColumnNames names;
  for (int column = 0; column < kCatalogColumns; ++column) {
    names[static_cast<std::size_t>(column)] = statement.column_name(column);
  }
  return names;
}

// The first column that cannot be read gives the error, in the order of the reads below. The
// artist, title, file name and album are not looked at, so a fault in them shows only when
// read_kept_track reads a local track.
PendingRecord classify_catalog_record(const CatalogRowRef& copied, const CatalogColumnNames& names) {
  const TypedRow row(copied, names);
  const auto track_id = row.integer(kTrackId);
  if (!track_id) return unreadable(track_id.error());
  const auto database_uuid = row.text(kOriginDatabaseUuid);
  if (!database_uuid) return unreadable(database_uuid.error());
  const auto origin_track_id = row.integer(kOriginTrackId);
  if (!origin_track_id) return unreadable(origin_track_id.error());
  const auto path = row.text(kPath);
  if (!path) return unreadable(path.error());
  const auto streaming_source = row.text(kStreamingSource);
  if (!streaming_source) return unreadable(streaming_source.error());
  const auto uri = row.text(kUri);
  if (!uri) return unreadable(uri.error());
  // Tested before the availability is read, so a streaming row stays Streaming even if that column
  // is unreadable.
  if (is_streaming_track(*streaming_source, *uri, *path)) return {PendingRecord::Kind::Streaming};
  const auto available = row.integer(kIsAvailable);
  if (!available) return unreadable(available.error());
  // Any integer other than 1 makes the track unavailable, 2 as much as 0.
  if (*available != kAvailable) return {PendingRecord::Kind::Unavailable};
  return {.kind = PendingRecord::Kind::Local,
          .track_id = *track_id,
          .origin_track_id = *origin_track_id,
          .database_uuid = *database_uuid,
          .path = *path,
          .null_keys = null_keys_of(copied)};
}

OrderKey order_key(const CatalogRowRef& row) {
  // A NULL column arrives here as its fallback text, which would sort among the texts. The bits
  // restore the NULL: with 2 set, the title sorts before every text, even an empty one. The origin
  // id has no bit and is taken as it is.
  const NullKeys nulls = null_keys_of(row);
  const auto column_or_null = [&](int column, NullKeys bit) {
    return (nulls & bit) != 0 ? OrderValue{} : order_value(row.value(column));
  };
  return {column_or_null(kArtist, kNullArtist), column_or_null(kTitle, kNullTitle),
          column_or_null(kPath, kNullPath), order_value(row.value(kOriginTrackId))};
}

bool artist_is_null(NullKeys null_keys) { return (null_keys & kNullArtist) != 0; }

bool track_sorts_after_artist(const CatalogTrack& a, NullKeys a_nulls, const CatalogTrack& b, NullKeys b_nulls,
                              const OrderCollations& collations) {
  const std::array<std::pair<TrackText CatalogTrack::*, NullKeys>, 2> texts = {
      std::pair{&CatalogTrack::title, kNullTitle}, std::pair{&CatalogTrack::path, kNullPath}};
  for (std::size_t column = 0; column < texts.size(); ++column) {
    const auto [field, bit] = texts[column];
    const bool a_null = (a_nulls & bit) != 0;
    const bool b_null = (b_nulls & bit) != 0;
    // When just one is NULL it goes first; when both are, the next column decides.
    if (a_null != b_null) return a_null;
    if (a_null) continue;
    // The collations start with the artist's, which is not compared here, so the title's is at 1
    // and the path's at 2.
    if (const int order = compare_texts(a.*field, b.*field, collations[column + 1]); order != 0) return order < 0;
  }
  return a.origin_track_id < b.origin_track_id;
}

Result<CatalogTrack> read_kept_track(const CatalogRowRef& copied, const CatalogColumnNames& names,
                                     const PendingRecord& record, CatalogTexts& texts) {
  const TypedRow row(copied, names);
  // The path is taken over as a view, without a copy, so the bytes behind record.path must live as
  // long as the track.
  CatalogTrack track{.origin_track_id = record.origin_track_id,
                     .database_uuid = texts.share(record.database_uuid),
                     .path = record.path};
  const auto artist = row.text(kArtist);
  if (!artist) return artist.error();
  const auto title = row.text(kTitle);
  if (!title) return title.error();
  const auto filename = row.text(kFilename);
  if (!filename) return filename.error();
  const auto album = row.text(kAlbum);
  if (!album) return album.error();
  // Reached only when all four texts could be read, so a failure in one of them adds none of them
  // to `texts`.
  track.artist = texts.share(*artist);
  track.album = texts.share(*album);
  track.filename = kept_text(*filename, track.path, texts);
  // A title equal to the file name takes the view already found, which saves a second search of
  // the path.
  track.title = *title == *filename ? track.filename.view() : kept_text(*title, track.path, texts);
  // The blob's cues were counted: only its kind is here.
  if (const auto quick_cues = row.optional_blob(kQuickCues); !quick_cues) return quick_cues.error();
  track.cue_point_count = copied.rows.hot_cue_count(copied.row);
  track.last_played = positive_id_from_value(row.value(kTimeLastPlayed));
  return track;
}

}  // namespace vaskel::library::detail
