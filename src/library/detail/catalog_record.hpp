// One row of the catalog statement as read, before its audio file is
// known: copied out of SQLite on the thread that steps the statement, read
// and settled in order on the thread that loads the catalog.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "library/catalog_track.hpp"
#include "library/connection.hpp"
#include "library/detail/batched_work.hpp"

namespace vaskel::library::detail {

// A record's kind and what its verdict needs. Failures are kept for their
// turn, when the records before it have been settled.
struct PendingRecord {
  enum class Kind {
    StepFailed,   // the statement could not step on: `error`; the last
    Unreadable,   // a column needed to classify it: `error`; the last
    Streaming,
    Unavailable,
    Local,
  };
  Kind kind = Kind::Unreadable;
  Error error;                        // as above, or a local track's kept columns unreadable
  std::int64_t track_id = 0;          // of a local track, as the rest:
  std::string path;                   // its path text as stored
  WorkPlace resolution;               // of `path`'s file check, given by the settling side
  std::optional<CatalogTrack> track;  // none when `error` says why its columns cannot be read
};

inline constexpr int kCatalogColumns = 13;

// A row of the catalog statement copied out of SQLite, so that it can be
// read on another thread while the statement steps on: each value with its
// storage class, the bytes of its texts and blobs in one buffer.
class CatalogRow {
 public:
  CatalogRow() = default;
  explicit CatalogRow(const Statement& statement);
  // As Statement::value gives it; the bytes stay valid while the row lives.
  ColumnValue value(int column) const;

 private:
  struct Cell {
    StorageClass kind = StorageClass::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::uint32_t begin = 0;  // of a text's or blob's bytes
    std::uint32_t size = 0;
  };
  std::array<Cell, kCatalogColumns> cells_;
  std::string bytes_;
};

// The names of the catalog statement's columns, for the messages.
using CatalogColumnNames = std::array<std::string, kCatalogColumns>;
CatalogColumnNames catalog_column_names(const Statement& statement);

// Classifies the row as streaming, unavailable or local. A local track's
// kept columns are read too, but their failure counts only once its file
// is found; its `path` is left to the caller to move into the track.
PendingRecord read_catalog_record(const CatalogRow& row, const CatalogColumnNames& names);

}  // namespace vaskel::library::detail
