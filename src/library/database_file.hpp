// A database file that the product reads itself (its header, the bytes a
// backup copies), always through SQLite's own file layer: an SQLite file
// system's xOpen, xRead and xClose, never a descriptor of the product's.
// Closing any descriptor of a file drops every record lock this process
// holds on it, those of every SQLite connection to it included; SQLite's
// Unix file system keeps the descriptor of a file closed through it open
// for as long as any connection of the process holds a lock on that file,
// so a file read this way may be closed at any moment. What a connection
// holds is read through the connection's own file object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "common/result.hpp"
#include "library/connection.hpp"
#include "library/database_header.hpp"
#include "library/file_identity.hpp"
#include "library/opened_as.hpp"

struct sqlite3_file;

namespace vaskel::library {

// What refuses a database file before anything opens it:
// kBeingWrittenMessage where a write of another thread of this process has
// that file (write_in_progress.hpp), "not a regular file: {path}" where the
// name is none (a FIFO, which an open would wait on, a folder, a device).
// Looked up by name alone.
Result<void> check_database_file(const std::filesystem::path& name);

class DatabaseFile {
 public:
  // Opens, read-only, the regular file `file` names, through its SQLite
  // file system (SQLite's default one when it names none), which resolves
  // the name as every connection's open does. Fails as check_database_file
  // does, without opening anything, or with the system's message.
  static Result<DatabaseFile> open(const OpenedAs& file);
  // The same for a plain path, through SQLite's default file system.
  static Result<DatabaseFile> open(const std::filesystem::path& file) { return open(OpenedAs(file)); }

  // The first 100 bytes; none when the file is shorter or cannot be read.
  std::optional<DatabaseHeader> header() const;
  // The size in bytes now; SQLite's message when it cannot be had.
  Result<std::uint64_t> size() const;
  // Fills `bytes` from `offset` on; fails when the file ends before
  // ("the file ended before {n} bytes were read") or cannot be read.
  Result<void> read(std::uint64_t offset, std::span<std::byte> bytes) const;

  ~DatabaseFile();
  DatabaseFile(DatabaseFile&& other) noexcept;
  DatabaseFile& operator=(DatabaseFile&&) = delete;
  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;

 private:
  struct Parts;
  explicit DatabaseFile(std::unique_ptr<Parts> parts) noexcept;
  std::unique_ptr<Parts> parts_;
};

// The header of the database file `connection` holds, read through the
// connection's own file object on its own thread; none when it cannot be
// read whole.
std::optional<DatabaseHeader> read_database_header(const Connection& connection);

}  // namespace vaskel::library
