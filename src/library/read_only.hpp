// The one way every reader looks into a database: read-only, never
// creating, changing or removing a file on the media whatever the
// database's journal mode, the path never taken as a URI, waiting a
// bounded time for a database that Engine DJ holds.
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/result.hpp"
#include "library/busy_budget.hpp"
#include "library/connection.hpp"
#include "library/opened_as.hpp"

namespace vaskel::library {

// Far above what the largest reader asks of one connection: the media
// inspection's consistency checks, which follow every playlist entry to
// its track, its playlist and the next entry, run about fifty steps an
// entry, some 15 million on a library of 300,000 entries (where the
// catalog of its 100,000 tracks runs about 5 million), so that a library
// of 20 million entries would still be read. An endless statement reaches
// it within about half a minute.
inline constexpr std::uint64_t kReadStepLimit = 1'000'000'000;

// The longest text or blob a reader takes, stored or computed. Engine DJ's
// longest values are a track's performance blobs: the overview waveform
// has a fixed number of points whatever the track's length, the hot cues
// and loops a fixed number of short records, and the beat grids (the
// analysed one and the one the user adjusted) at most a marker of a few
// dozen bytes per beat, under 3 MB for a four-hour track at 200 BPM; its
// texts are tags and paths. A value longer than this is no library's: it
// ends the statement at once with kValueTooLongMessage (SQLite's printf()
// gives NULL instead), rather than costing its own size in memory and
// time, where one step can make a value of any size. Only the values a
// statement reads count: the quick check, counts and a blob's length never
// load a value.
inline constexpr int kLongestReadValue = 16 * 1024 * 1024;

// Opens `path` (made absolute, so that SQLite never resolves it against a
// changing working folder) with SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
// and extended result codes; no CREATE. Sets no pragma. Its waits for a
// held database draw on `budget`, the command's; its statements together
// run at most kReadStepLimit steps and read no value longer than
// kLongestReadValue. A database that a playlist write of another thread
// of this process is writing is refused with kBeingWrittenMessage
// (write_in_progress.hpp), before anything opens it; one whose objects are
// not what Engine DJ's schema of its version has in their place, with the
// reason check_read_objects gives. `refused`, when given, tells these
// failures from the others.
//
// A rollback-journal database is opened by its plain name, with SQLite's
// locks. A database in WAL mode, or with side files SQLite must not look
// at (a "-wal" beside a rollback-journal database, a side file that is no
// regular file), is read from its own file alone: its "-wal" and "-shm"
// are never opened, made or changed, so what the database holds in a
// non-empty "-wal" is not seen. Such a read can meet pages another
// program was writing: a failure on a file found damaged while another
// program was writing it reads kWrittenWhileReadMessage (read_witness.hpp),
// and the connection tells whether it was written meanwhile.
//
// Fails with "Cannot open {file name} in read-only mode: {reason}", where a
// missing file reads "unable to open database file: {path}", a path that
// is not valid UTF-8 or holds a NUL reads "Invalid path: {path}", and one
// that names no regular file "not a regular file: {path}". Leaves no
// handle open on failure. The side files looked at are those beside the
// name `file` gives, opened through its SQLite file system.
Result<Connection> open_read_only(const OpenedAs& file, const BusyBudget& budget = BusyBudget(),
                                  bool* refused = nullptr);
// The same for a plain path, opened by SQLite's default file system.
Result<Connection> open_read_only(const std::filesystem::path& file, const BusyBudget& budget = BusyBudget(),
                                  bool* refused = nullptr);

// The fresh reader that checks a write after its commit while the editing
// connection is still open: an ordinary read-only open with SQLite's locks
// whatever the journal mode, so that in WAL mode it reads the committed
// pages through the editing connection's own "-wal" and "-shm" (which that
// connection removes when it closes, after this one). Fails as
// open_read_only does.
Result<Connection> open_read_only_beside_editing(const OpenedAs& file, const BusyBudget& budget);

// The path as every connection hands it to SQLite, read-only or the one
// editing connection alike: valid UTF-8 without a NUL ("Invalid path:
// {path}" otherwise), made absolute (the OS's message when it cannot be).
Result<std::filesystem::path> database_open_path(const std::filesystem::path& path);

}  // namespace vaskel::library
