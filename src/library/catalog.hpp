// The track catalog of a library: every track of the main database that a
// requested line may be matched to, with its hot cues, last play time and
// stems, and the counts of the records left out.
#pragma once

#include <string_view>

#include "common/progress_sink.hpp"
#include "common/result.hpp"
#include "library/catalog_track.hpp"
#include "library/connection.hpp"
#include "library/tables/track_table.hpp"

namespace vaskel::library {

inline constexpr std::string_view kNoCurrentLibraryPathMessage =
    "Cannot resolve the current library path.";
inline constexpr std::string_view kInvalidEngineLibraryPathMessage = "Invalid Engine library path.";
inline constexpr std::string_view kNoMediaRootMessage = "Cannot resolve media root.";

// Reads the catalog, the rows of the catalog statement (kCatalogSql), in
// one pass over `connection` (a read-only connection to the main database
// "Engine Library/Database2/m.db"). A record counts when it has an origin
// identity; it is kept when it is no streaming track, is marked available
// (isAvailable 1) and its audio file exists inside the media root. Each
// distinct path text is resolved once.
//
// Reports ("preparing", 0, 0), then ("scanning", 0, expected records), one
// ("scanning", records so far, expected) before each record is read (in
// the table's order), and a last one after the last record.
//
// Fails with the three messages above, the database's message when the
// record count or the library's UUID cannot be read, "Cannot read library
// tracks: {}" when the catalog statement cannot be compiled (a table or
// column missing), or the database's message when a record cannot be read
// (a column of the wrong storage class among those read): of the records
// that cannot be read, the first in the statement's order, once every
// record has been read and reported. Reports already made stay made.
Result<TrackCatalog> load_catalog_tracks(const Connection& connection, const ProgressSink& progress);

}  // namespace vaskel::library
