// The objects every reader and the writer name in their statements must be
// tables. A view of the same name (an endless recursive one, say) would be
// run in their place and could hold a read, or the write lock, for ever.
#pragma once

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::library {

// Fails with "{name} is a {kind} where an Engine DJ library has a table."
// when Track, Information, PerformanceData, Playlist or PlaylistEntity (in
// any ASCII case) is a view or a virtual table. A schema that cannot be read here passes: the statements that
// follow fail on it with SQLite's own message.
Result<void> check_read_objects_are_tables(const Connection& connection);

}  // namespace vaskel::library
