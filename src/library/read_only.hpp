// The one way every reader looks into a database: read-only, never creating
// a file, the path never taken as a URI, waiting a bounded time for a
// database that Engine DJ holds.
#pragma once

#include <chrono>
#include <filesystem>

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::library {

// How long a statement step waits for a database another process holds
// before it fails with SQLite's busy error.
inline constexpr std::chrono::milliseconds kBusyTimeout{5000};

// Opens `path` (made absolute, so that SQLite never resolves it against a
// changing working folder) with SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
// and extended result codes; no CREATE, no URI. Sets no pragma.
//
// Fails with "Cannot open {file name} in read-only mode: {reason}", where a
// missing file reads "unable to open database file: {path}", and a path that
// is not valid UTF-8 or holds a NUL reads "Invalid path: {path}". Leaves no
// handle open on failure.
Result<Connection> open_read_only(const std::filesystem::path& path,
                                  std::chrono::milliseconds busy_timeout = kBusyTimeout);

// The path as every connection hands it to SQLite, read-only or the one
// editing connection alike: valid UTF-8 without a NUL ("Invalid path:
// {path}" otherwise), made absolute (the OS's message when it cannot be).
Result<std::filesystem::path> database_open_path(const std::filesystem::path& path);

}  // namespace vaskel::library
