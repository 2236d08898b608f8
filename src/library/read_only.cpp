#include "library/read_only.hpp"

#include <sqlite3.h>

#include <system_error>

#include "common/fill.hpp"
#include "common/os_error.hpp"
#include "common/path_names.hpp"
#include "common/text.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

namespace {

constexpr int kReadOnlyFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;

// The reason of an open failure, as SQLite words it; a file that cannot be
// opened also names the path.
std::string open_failure(sqlite3* handle, int rc, const fs::path& path) {
  if (handle == nullptr) return sqlite3_errstr(rc);
  std::string message = sqlite3_errmsg(handle);
  if ((rc & 0xFF) == SQLITE_CANTOPEN && !message.empty()) {
    message += ": " + path_text(path);
  }
  return message;
}

Result<Connection> open_connection(const fs::path& path, std::chrono::milliseconds busy_timeout) {
  auto absolute = database_open_path(path);
  if (!absolute) return std::move(absolute).error();

  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(absolute->c_str(), &handle, kReadOnlyFlags, nullptr);
  if (rc != SQLITE_OK) {
    std::string reason = open_failure(handle, rc, path);
    sqlite3_close(handle);
    return fail(std::move(reason));
  }
  Connection connection(handle);
  if (sqlite3_busy_timeout(handle, static_cast<int>(busy_timeout.count())) != SQLITE_OK) {
    return fail(connection.last_error());
  }
  return connection;
}

}  // namespace

Result<fs::path> database_open_path(const fs::path& path) {
  const std::string& bytes = path.native();
  if (!is_valid_utf8(bytes) || bytes.find('\0') != std::string::npos) {
    return fail(fill_in("Invalid path: {}", path_text(path)));
  }
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return fail(os_error_text(error));
  return absolute;
}

Result<Connection> open_read_only(const fs::path& path, std::chrono::milliseconds busy_timeout) {
  auto connection = open_connection(path, busy_timeout);
  if (!connection) {
    return fail(fill_in("Cannot open {} in read-only mode: {}", last_component_text(path).value_or(""),
                        connection.error().message));
  }
  return connection;
}

}  // namespace vaskel::library
