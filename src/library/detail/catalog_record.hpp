// Rows of the catalog as read in the table's order, before their audio
// files are known: copied out of SQLite and classified in order while the
// statement steps, and settled in order, their kept columns read, on the
// thread that loads the catalog.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "library/catalog_track.hpp"
#include "library/connection.hpp"
#include "library/detail/catalog_order.hpp"

namespace vaskel::library::detail {

// Bits of the ordering columns that are NULL where the catalog's columns
// give their fallbacks: the artist, the title, the path.
using NullKeys = std::uint8_t;

// A record's kind and what its verdict needs. Failures are kept for their
// turn, when the records before it have been settled.
struct PendingRecord {
  enum class Kind {
    StepFailed,   // the statement could not step on: `error`; the last
    Unreadable,   // a column needed to classify it: `error`
    Streaming,
    Unavailable,
    Local,
  };
  Kind kind = Kind::Unreadable;
  Error error;                     // as above
  std::int64_t track_id = 0;       // of a local track, as the rest:
  std::int64_t origin_track_id = 0;
  std::string_view database_uuid;  // views of its row's texts as stored,
  std::string_view path;           // then of the numbered path texts, which outlive the row
  std::uint32_t text_number = 0;   // of `path` among the distinct texts met, given by the loader
  NullKeys null_keys = 0;          // which of its ordering columns are NULL
  bool stems = false;              // whether its stems are on disk, found by the loader
};

inline constexpr int kCatalogColumns = 13;
// The catalog statement's columns read in the table's order, then its
// NullKeys.
inline constexpr int kCopiedColumns = kCatalogColumns + 1;

// Rows of the catalog statement copied out of SQLite, so that they can be
// read on another thread while the statement steps on: each value with its
// storage class, the bytes of all texts and blobs in one buffer that is
// reused from one set of rows to the next. Of the hot-cue blob only its
// count of cues is read. A blob of the size Engine DJ writes is copied and
// counted by count_hot_cues on whichever thread works on the rows, since
// inflating it is most of what copying a row costs and the statement steps
// on meanwhile; a larger one, the largest value a row can hold, is counted
// from SQLite's bytes as the row is copied, and never held.
class CatalogRows {
 public:
  // Empties the rows; a buffer grown past `kept_bytes` (a few long texts)
  // is given back rather than kept.
  void clear(std::size_t kept_bytes);
  // Copies the statement's current row.
  void append(const Statement& statement);
  std::size_t size() const { return cells_.size() / static_cast<std::size_t>(kCopiedColumns); }
  // What the rows hold: their values and the bytes of their texts.
  std::size_t bytes() const { return cells_.size() * sizeof(Cell) + bytes_.size(); }
  // As Statement::value gives it; the bytes stay valid until the rows change.
  // The hot-cue column's value has its storage class and no bytes.
  ColumnValue value(std::size_t row, int column) const;
  // Hot-cue blobs longer than this are counted as they are copied.
  static constexpr std::size_t kLargestCopiedHotCues = 4096;
  // Puts the count of the row's hot cues in place of its blob's bytes,
  // once; the rows' bytes stay as they were.
  void count_hot_cues(std::size_t row);
  // The set hot cues of the row's blob, once counted; 0 without one.
  std::uint64_t hot_cue_count(std::size_t row) const;

 private:
  // One value in 16 bytes: a row's cells took twice its texts' bytes. A
  // read value is at most kLongestReadValue long, and a set of rows holds
  // far less than 4 GiB of them.
  struct Cell {
    union {
      std::int64_t integer = 0;  // also the hot cues counted
      double real;
      struct {
        std::uint32_t begin;  // of a text's or blob's bytes
        std::uint32_t size;
      } bytes;
    };
    StorageClass kind = StorageClass::Null;
    bool counted = false;  // the hot-cue cell's: it holds its count in place of bytes
  };
  std::vector<Cell> cells_;  // kCopiedColumns per row
  // Not a string: the records view these bytes as the rows pass from one
  // chunk to another, and a string short enough to be held inline would
  // move them.
  std::vector<char> bytes_;
};

// One row of a set.
struct CatalogRowRef {
  const CatalogRows& rows;
  std::size_t row = 0;
  ColumnValue value(int column) const { return rows.value(row, column); }
};

// The names of the catalog statement's columns, for the messages.
using CatalogColumnNames = std::array<std::string, kCatalogColumns>;
CatalogColumnNames catalog_column_names(const Statement& statement);

// Classifies the row as streaming, unavailable or local; a local track's
// other columns are read by read_kept_track. Its views stay valid while the
// row does.
PendingRecord classify_catalog_record(const CatalogRowRef& row, const CatalogColumnNames& names);

// Where the record sorts in the catalog statement's order; views the row.
OrderKey order_key(const CatalogRowRef& row);
bool artist_is_null(NullKeys null_keys);
// Whether kept track `a` sorts before `b` of an artist equal to its own:
// by title, path (each a text or NULL) and origin id.
bool track_sorts_after_artist(const CatalogTrack& a, NullKeys a_nulls, const CatalogTrack& b, NullKeys b_nulls,
                              const OrderCollations& collations);

// The local track of the record, its texts kept in `texts`, or why one of
// its columns cannot be read.
Result<CatalogTrack> read_kept_track(const CatalogRowRef& row, const CatalogColumnNames& names,
                                     const PendingRecord& record, CatalogTexts& texts);

}  // namespace vaskel::library::detail
