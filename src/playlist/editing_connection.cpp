#include "playlist/editing_connection.hpp"

#include <sqlite3.h>

#include <string>
#include <system_error>

#include "common/fill.hpp"
#include "common/os_error.hpp"
#include "common/text.hpp"

namespace vaskel::playlist {

namespace fs = std::filesystem;

namespace {

constexpr int kEditingFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;

Result<library::Connection> open_read_write(const fs::path& database) {
  const std::string& bytes = database.native();
  if (!is_valid_utf8(bytes) || bytes.find('\0') != std::string::npos) {
    return fail(fill_in("Invalid path: {}", path_text(database)));
  }
  // Absolute, so that SQLite never resolves it against a working folder
  // that changes.
  std::error_code error;
  const fs::path absolute = fs::absolute(database, error);
  if (error) return fail(os_error_text(error));

  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(absolute.c_str(), &handle, kEditingFlags, nullptr);
  // A failed open may still hand out a handle, which the connection closes.
  library::Connection connection(handle);
  if (rc != SQLITE_OK) return fail(handle ? connection.last_error() : std::string(sqlite3_errstr(rc)));
  // SQLite quietly falls back to read-only where the file or its medium is
  // write-protected; a write would then fail only inside the transaction.
  if (sqlite3_db_readonly(handle, "main") != 0) return fail(sqlite3_errstr(SQLITE_READONLY));
  return connection;
}

}  // namespace

Result<library::Connection> open_database_for_editing(const fs::path& database,
                                                      std::chrono::milliseconds busy_timeout) {
  auto connection = open_read_write(database);
  if (!connection) return fail(fill_in("Cannot open m.db for editing: {}", connection.error().message));
  if (sqlite3_busy_timeout(connection->handle(), static_cast<int>(busy_timeout.count())) != SQLITE_OK) {
    return fail(fill_in("Cannot configure the database connection: {}", connection->last_error()));
  }
  if (auto enabled = library::execute(*connection, "PRAGMA foreign_keys = ON;"); !enabled) {
    return fail(fill_in("Cannot enable database safety checks: {}", enabled.error().message));
  }
  return connection;
}

}  // namespace vaskel::playlist
