/*
 * Reads database files by calling the methods of SQLite's file objects directly. DatabaseFile
 * opens and owns a file object of its own, while read_database_header borrows the one of an open
 * connection and leaves it open. An open checks the name, resolves it through the file system and
 * opens it into memory that Parts holds. Later reads go through that same object until Parts
 * closes it.
 */
#include "library/database_file.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <string>

#include "common/fill.hpp"
#include "common/os_error.hpp"
#include "common/text.hpp"
#include "library/write_in_progress.hpp"

namespace vaskel::library {

// Owns what an open acquires, so a return at any step of open releases just what was taken. The
// destructor body runs before the members go: first the file is closed, then the name it points
// into is freed, then the object's own memory.
struct DatabaseFile::Parts {
  sqlite3_vfs* vfs = nullptr;
  const char* name = nullptr;  // from sqlite3_create_filename; the file object keeps pointing into it
  std::unique_ptr<std::max_align_t[]> storage;
  bool opened = false;

  sqlite3_file* file() const { return reinterpret_cast<sqlite3_file*>(storage.get()); }

  ~Parts() {
    // Read only: nothing is lost whatever the close answers.
    if (opened && file()->pMethods != nullptr) file()->pMethods->xClose(file());
    sqlite3_free_filename(name);
  }
};

Result<void> check_database_file(const std::filesystem::path& name) {
  if (auto free = check_not_being_written(name); !free) return free;
  struct stat status {};
  // A stat that fails passes the check, so a missing file is reported by the open that follows.
  // Links are followed, so a link to a regular file passes too.
  if (::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return fail(fill_in("not a regular file: {}", path_text(name)));
  }
  return {};
}

Result<DatabaseFile> DatabaseFile::open(const OpenedAs& file) {
  if (auto checked = check_database_file(file.name); !checked) return std::move(checked).error();

  auto parts = std::make_unique<Parts>();
  parts->vfs = sqlite3_vfs_find(file.vfs);
  if (parts->vfs == nullptr) return fail(fill_in("no such vfs: {}", file.vfs));
  std::string full(static_cast<std::size_t>(parts->vfs->mxPathname) + 1, '\0');
  // As sqlite3_open_v2 takes it: a name reached through a link is fine.
  const int named = parts->vfs->xFullPathname(parts->vfs, file.name.c_str(), static_cast<int>(full.size()),
                                              full.data());
  // Only the low byte tells success: SQLITE_OK_SYMLINK is 2 << 8 = 512, whose low byte is 0.
  if ((named & 0xFF) != SQLITE_OK) return fail(sqlite3_errstr(named));
  parts->name = sqlite3_create_filename(full.c_str(), "", "", 0, nullptr);
  if (parts->name == nullptr) return fail(sqlite3_errstr(SQLITE_NOMEM));

  // Rounds the object's size up to whole aligned units: with units of 16 bytes, 120 bytes become
  // 135 / 16 = 8 units, or 128 bytes.
  const std::size_t words = (static_cast<std::size_t>(parts->vfs->szOsFile) + sizeof(std::max_align_t) - 1) /
                            sizeof(std::max_align_t);
  parts->storage = std::make_unique<std::max_align_t[]>(words);
  // Cleared here and saved right after xOpen, so that a nonzero value belongs to this open and no
  // later call overwrites it.
  errno = 0;
  int flags_out = 0;
  const int rc = parts->vfs->xOpen(parts->vfs, parts->name, parts->file(), SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB,
                                   &flags_out);
  const int error = errno;
  parts->opened = true;  // a failed xOpen may still leave methods to close with
  if (rc != SQLITE_OK) return fail(error != 0 ? os_error_text(error) : std::string(sqlite3_errstr(rc)));
  return DatabaseFile(std::move(parts));
}

DatabaseFile::DatabaseFile(std::unique_ptr<Parts> parts) noexcept : parts_(std::move(parts)) {}

DatabaseFile::~DatabaseFile() = default;

DatabaseFile::DatabaseFile(DatabaseFile&& other) noexcept = default;

std::optional<DatabaseHeader> DatabaseFile::header() const {
  DatabaseHeader header;
  if (!read(0, std::as_writable_bytes(std::span(header.bytes)))) return std::nullopt;
  return header;
}

Result<std::uint64_t> DatabaseFile::size() const {
  sqlite3_int64 size = 0;
  const int rc = parts_->file()->pMethods->xFileSize(parts_->file(), &size);
  if (rc != SQLITE_OK) return fail(sqlite3_errstr(rc));
  return static_cast<std::uint64_t>(size);
}

Result<void> DatabaseFile::read(std::uint64_t offset, std::span<std::byte> bytes) const {
  // xRead takes an int length and a signed 64-bit offset; larger values would change in the casts
  // below.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      offset > static_cast<std::uint64_t>(std::numeric_limits<sqlite3_int64>::max())) {
    return fail(sqlite3_errstr(SQLITE_TOOBIG));
  }
  sqlite3_file* file = parts_->file();
  const int rc = file->pMethods->xRead(file, bytes.data(), static_cast<int>(bytes.size()),
                                       static_cast<sqlite3_int64>(offset));
  if (rc == SQLITE_IOERR_SHORT_READ) return fail(fill_in("the file ended before {} bytes were read", bytes.size()));
  if (rc != SQLITE_OK) return fail(sqlite3_errstr(rc));
  return {};
}

std::optional<DatabaseHeader> read_database_header(const Connection& connection) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(connection.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr) {
    // An object without methods is not open, and reading through it would follow a null pointer.
    return std::nullopt;
  }
  DatabaseHeader header;
  if (file->pMethods->xRead(file, header.bytes.data(), static_cast<int>(header.bytes.size()), 0) != SQLITE_OK) {
    return std::nullopt;
  }
  return header;
}

}  // namespace vaskel::library
