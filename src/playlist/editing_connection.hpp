// The one read-write connection the system ever opens: on the main database
// of a library, for the protected write of a new playlist. Every other
// connection is read-only.
#pragma once

#include "common/result.hpp"
#include "library/connection.hpp"
#include "library/busy_budget.hpp"
#include "library/opened_as.hpp"

namespace vaskel::playlist {

// Opens the existing file `database` names (in the write, its name in the
// held folder, with the file system that goes through it: a plain path
// does not convert, so that the library's path is never opened unasked)
// with SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX and extended result
// codes, never creating it and never reading the path as a URI; makes
// its waits for a held database draw on `budget` and switches foreign-key
// enforcement on. No other pragma changes, and no transaction is started.
// In WAL mode the connection makes the "-wal" and "-shm" SQLite needs, and
// SQLite removes them when it closes as the last connection.
//
// Fails with "Cannot open m.db for editing: {}" (also when SQLite could open
// the file only read-only, as on write-protected media), "Cannot configure
// the database connection: {}" or "Cannot enable database safety checks:
// {}", {} being SQLite's message; no connection stays open and no file is
// made. The caller owns the connection and uses it on one thread.
Result<library::Connection> open_database_for_editing(
    const library::OpenedAs& database, const library::BusyBudget& budget = library::BusyBudget());

}  // namespace vaskel::playlist
