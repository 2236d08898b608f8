#include "library/read_only.hpp"

#include <sqlite3.h>

#include <optional>
#include <system_error>

#include "common/fill.hpp"
#include "common/os_error.hpp"
#include "common/path_names.hpp"
#include "common/text.hpp"
#include "library/database_file.hpp"
#include "library/detail/read_only_mode.hpp"
#include "library/read_witness.hpp"
#include "library/table_objects.hpp"
#include "library/write_in_progress.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;
using detail::ReadOnlyMode;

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

// "file:" and every byte of the path percent-encoded, so that no byte of a
// name ('?', '#', '%') can add a parameter or change the file; SQLite
// decodes the bytes back to the very path. URI names are off for every
// other open (sqlite_setup.hpp); this one asks for them by its flag.
std::string immutable_uri(const fs::path& absolute) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char byte : absolute.native()) {
    uri += '%';
    uri += kHex[byte >> 4];
    uri += kHex[byte & 0x0F];
  }
  uri += "?immutable=1";
  return uri;
}

// The fresh reader beside the editing connection takes SQLite's locks
// whatever the journal mode; any other reader's mode is the file's.
enum class Reader { Ordinary, BesideEditing };

Result<Connection> open_connection(const OpenedAs& file, const BusyBudget& budget, Reader reader, bool* refused) {
  const fs::path& path = file.name;
  auto absolute = database_open_path(path);
  if (!absolute) return std::move(absolute).error();
  if (auto free = check_not_being_written(*absolute); !free) {
    if (refused != nullptr) *refused = true;
    return std::move(free).error();
  }
  if (auto checked = check_database_file(*absolute); !checked) return std::move(checked).error();
  // Taken before anything reads the file; the fresh reader beside the
  // editing connection reads through our own write's log, not another's.
  std::optional<ReadWitness> witness;
  if (reader == Reader::Ordinary) witness.emplace(*absolute);
  const ReadOnlyMode mode =
      reader == Reader::BesideEditing ? ReadOnlyMode::Locking : detail::read_only_mode(OpenedAs(*absolute, file.vfs));

  // Immutable reading takes no lock and trusts the file not to change, so
  // it is kept for the databases whose side files a locking open would
  // make or change; rollback-journal databases keep SQLite's locks. For a
  // WAL database it is safe: a program that has it open keeps its "-shm"
  // (32 KiB at least) and its "-wal" beside it, which the companion listing
  // taken before any database is opened reports as active, so the verdict
  // withholds editing whatever this reader saw; with no program there, the
  // file does not change under it. A program holding the database in
  // exclusive locking mode (which needs no "-shm") is met by the writer:
  // its own connection takes SQLite's locks and cannot begin its
  // transaction. What an immutable reader gets wrong is at worst shown, as
  // stale counts or a failed check, never written on. A side file that is
  // no regular file withholds editing too, and reading past it cannot wait
  // on it.
  sqlite3* handle = nullptr;
  const std::string name = mode == ReadOnlyMode::Immutable ? immutable_uri(*absolute) : absolute->native();
  const int flags = mode == ReadOnlyMode::Immutable ? kReadOnlyFlags | SQLITE_OPEN_URI : kReadOnlyFlags;
  const int rc = sqlite3_open_v2(name.c_str(), &handle, flags, file.vfs);
  if (rc != SQLITE_OK) {
    std::string reason = open_failure(handle, rc, path);
    sqlite3_close(handle);
    return fail(std::move(reason));
  }
  Connection connection(handle, std::move(absolute).value());
  if (witness) connection.watch_for_writers(std::move(*witness));
  if (auto waiting = connection.wait_within(budget); !waiting) return std::move(waiting).error();
  connection.limit_steps(kReadStepLimit);
  sqlite3_limit(connection.handle(), SQLITE_LIMIT_LENGTH, kLongestReadValue);
  if (auto objects = check_read_objects(connection); !objects) {
    if (refused != nullptr) *refused = true;
    return std::move(objects).error();
  }
  return connection;
}

Result<Connection> named_failure(Result<Connection> connection, const fs::path& path) {
  if (connection) return connection;
  return fail(fill_in("Cannot open {} in read-only mode: {}", last_component_text(path).value_or(""),
                      connection.error().message));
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

Result<Connection> open_read_only(const OpenedAs& file, const BusyBudget& budget, bool* refused) {
  return named_failure(open_connection(file, budget, Reader::Ordinary, refused), file.name);
}

Result<Connection> open_read_only(const fs::path& file, const BusyBudget& budget, bool* refused) {
  return open_read_only(OpenedAs(file), budget, refused);
}

Result<Connection> open_read_only_beside_editing(const OpenedAs& file, const BusyBudget& budget) {
  return named_failure(open_connection(file, budget, Reader::BesideEditing, nullptr), file.name);
}

}  // namespace vaskel::library
