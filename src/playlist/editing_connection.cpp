#include "playlist/editing_connection.hpp"

#include <sqlite3.h>

#include <string>

#include "common/fill.hpp"
#include "library/read_only.hpp"

namespace vaskel::playlist {

namespace {

constexpr int kEditingFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;

Result<library::Connection> open_read_write(const library::OpenedAs& database) {
  auto absolute = library::database_open_path(database.name);
  if (!absolute) return std::move(absolute).error();

  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(absolute->c_str(), &handle, kEditingFlags, database.vfs);
  // A failed open may still hand out a handle, which the connection closes.
  library::Connection connection(handle, *absolute);
  if (rc != SQLITE_OK) return fail(handle ? connection.last_error() : std::string(sqlite3_errstr(rc)));
  // SQLite quietly falls back to read-only where the file or its medium is
  // write-protected; a write would then fail only inside the transaction.
  if (sqlite3_db_readonly(handle, "main") != 0) return fail(sqlite3_errstr(SQLITE_READONLY));
  return connection;
}

}  // namespace

Result<library::Connection> open_database_for_editing(const library::OpenedAs& database,
                                                      const library::BusyBudget& budget) {
  auto connection = open_read_write(database);
  if (!connection) return fail(fill_in("Cannot open m.db for editing: {}", connection.error().message));
  if (auto waiting = connection->wait_within(budget); !waiting) {
    return fail(fill_in("Cannot configure the database connection: {}", waiting.error().message));
  }
  if (auto enabled = library::execute(*connection, "PRAGMA foreign_keys = ON;"); !enabled) {
    return fail(fill_in("Cannot enable database safety checks: {}", enabled.error().message));
  }
  return connection;
}

}  // namespace vaskel::playlist
