// One row of the catalog statement as read, before its audio file is
// known: read on the thread that steps the statement, settled in order on
// the thread that loads the catalog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "library/catalog_track.hpp"
#include "library/connection.hpp"

namespace vaskel::library::detail {

// Where the one resolution of a path text is: the batch of file checks,
// and its place in it.
struct Resolution {
  std::size_t batch = 0;
  std::size_t index = 0;
};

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
  Resolution resolution;              // of `path`, given by the settling side
  std::optional<CatalogTrack> track;  // none when `error` says why its columns cannot be read
};

// Classifies the statement's current row as streaming, unavailable or
// local. A local track's kept columns are read too, but their failure
// counts only once its file is found; its `path` is left to the caller to
// move into the track.
PendingRecord read_catalog_record(const Statement& row);

}  // namespace vaskel::library::detail
