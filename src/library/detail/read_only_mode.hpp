// How a read-only connection may look at one database file so that nothing
// beside it is created, changed, removed or waited on: decided from the
// file's own header and from the side files SQLite would look for next to
// it ("-wal", "-shm", "-journal" appended to the name), before SQLite
// touches any of them.
#pragma once

#include "library/opened_as.hpp"

namespace vaskel::library::detail {

enum class ReadOnlyMode {
  // An ordinary read-only open with SQLite's locks. For a rollback-journal
  // database: the only side file SQLite then opens is a regular
  // "-journal", read-only, to see whether it is hot.
  Locking,
  // The database file alone, as SQLite's "immutable" URI parameter reads
  // it: no lock taken, no side file looked for, opened or made.
  Immutable,
};

// Immutable for a database in WAL mode (as DatabaseHeader::wal() tells,
// the header read through SQLite's own file: database_file.hpp), for one
// with a "-wal" beside it (SQLite would then switch to WAL and make a
// "-shm"), and whenever a side file is not a regular file or cannot be
// looked at (a FIFO named "-journal" would hold SQLite's hot-journal probe
// forever). Locking otherwise, also when the file cannot be opened here:
// SQLite then fails on it with its own message. The caller has refused a
// name that is no regular file (check_database_file).
ReadOnlyMode read_only_mode(const OpenedAs& database);

}  // namespace vaskel::library::detail
