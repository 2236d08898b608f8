// Whether a 3.0.2 library's schema is Engine DJ's own where the playlist
// writer depends on it. Its triggers run inside the writer's statements:
// one that is not Engine DJ's could rewrite or delete any other row while
// every check of the new playlist passes, and a changed table (a generated
// column, another constraint) changes what the writer's statements do; so
// does a foreign key of another table on a table of the write with an
// action (ON UPDATE SET NULL, ON DELETE CASCADE, ...), which the editing
// connection enforces; and so does an index on a table the writer adds
// rows to, which those rows must fit (a UNIQUE one refuses them). What
// SQLite adds by itself (sqlite_sequence, the sqlite_stat tables) and
// indexes on other tables change no row of the write, and are not
// compared.
#pragma once

#include <optional>
#include <string>

#include "library/connection.hpp"

namespace vaskel::library {

// None when the library has exactly Engine DJ 3.0.2's triggers and its
// definitions of the tables and views of engine_schema.hpp, white space
// folded and names in any ASCII case, and no other table has a foreign key
// on Information, Track, Playlist or PlaylistEntity with an action other
// than NO ACTION or RESTRICT, and Playlist and PlaylistEntity have no
// index but Engine DJ's own (engine_3_0_2_indexes_of_written_tables) and
// those of their constraints. Otherwise the warning that names the first
// object found otherwise, in the library's order, then the missing ones in
// Engine DJ's order:
// "m.db holds a trigger “{}” that Engine DJ 3.0.2 does not define. ...",
// "m.db holds an index “{}” on the table “{}” that Engine DJ 3.0.2 does
//  not define: the rows a write adds there would have to fit it too. ...",
// "m.db holds a table “{}” that Engine DJ 3.0.2 does not define, whose
//  foreign key on “{}” acts ON {UPDATE or DELETE} {action}: a write would
//  change its rows too. ...",
// "The {table, view, trigger or index} “{}” of m.db differs from Engine DJ 3.0.2's own. ...",
// "m.db lacks Engine DJ 3.0.2's {table, view or trigger} “{}”. ...",
// or, when the schema cannot be read, "The schema of m.db could not be
// compared with Engine DJ 3.0.2's own: {SQLite's message}. ...", each
// ending "Editing is disabled; the library remains available for read-only
// browsing."
std::optional<std::string> find_schema_deviation(const Connection& connection);

}  // namespace vaskel::library
