// The objects every reader and the writer name in their statements must be
// what Engine DJ's own schema of the library's version has there. A view
// in the place of a table (an endless recursive one, say) would be run in
// its place and could hold a read, or the write lock, for ever; a
// generated column would be computed where a stored value is read.
#pragma once

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::library {

// Fails with "{name} is a {kind} where an Engine DJ library has a table."
// when Track, Information, Playlist or PlaylistEntity (in any ASCII case)
// is a view or a virtual table, or PerformanceData is a virtual table, or a
// view in a library whose schema version is not 2.x: Engine DJ's 2.x
// schemas define it as a view over Track, its 3.x schemas as a table. Such
// a view is read, whatever it runs: the connection's step bound ends one
// that does not end.
//
// Fails with "{table}.{column} is a generated column where an Engine DJ
// library stores its values." for a generated (or hidden) column of one of
// those tables.
//
// A schema that cannot be read here passes: the statements that follow
// fail on it with SQLite's own message.
Result<void> check_read_objects(const Connection& connection);

}  // namespace vaskel::library
