// The owners of SQLite's two handles, a connection and a prepared statement,
// and the strict typed column readers that every row reader of the system
// shares. How a connection is opened is up to its maker (read_only.hpp for
// every reader; the playlist writer opens its own editing connection).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.hpp"
#include "library/busy_budget.hpp"
#include "library/read_witness.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace vaskel::library {

// In place of SQLite's "attempt to write a readonly database" when a
// read-only connection finds a journal left hot beside the database (its
// writer stopped mid-write), which only a writer may roll back; {} names
// the database file.
inline constexpr std::string_view kLeftMidWriteMessage =
    "The database {} was left in the middle of a write (a crash, or a drive pulled out while it was written): "
    "opening the library once in Engine DJ repairs it.";

// In place of SQLite's "attempt to write a readonly database" when the
// file a connection writes was moved away from its name (renamed or
// deleted), which SQLite will not write further; {} names the database.
inline constexpr std::string_view kMovedWhileWrittenMessage =
    "The database {} was moved, renamed or deleted while it was being written, so the write was stopped.";

// One connection, closed when dropped. Used by one thread at a time; every
// Statement prepared on it must be dropped first (SQLite refuses to close a
// connection with live statements).
class Connection {
 public:
  // Takes ownership of an open handle, opened on `file` (none for a
  // database without a file).
  explicit Connection(sqlite3* handle, std::filesystem::path file = {}) noexcept
      : handle_(handle), file_(std::move(file)) {}
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* handle() const { return handle_; }
  // The database file as its opener named it (absolute, links not
  // resolved: SQLite's own name for it resolves them); empty when none.
  const std::filesystem::path& file() const { return file_; }
  // Makes every wait of this connection for a database that another
  // program holds draw on `budget`, which the connection keeps alive;
  // SQLite's message when that cannot be set.
  Result<void> wait_within(const BusyBudget& budget);
  // Interrupts (SQLITE_INTERRUPT, "interrupted") every statement of this
  // connection once all of them together have run about `steps` of
  // SQLite's virtual-machine steps: a bound on the work a database's
  // content can make a reader do (an endless recursive view, a loop in
  // the data), counted in work rather than by the clock, so that a slow
  // drive or a busy host never cuts a sound read short.
  void limit_steps(std::uint64_t steps);
  // Keeps what the database looked like before it was opened, for a reader
  // that takes no locks: its failures on a file damaged or no database
  // while another program wrote it then read kWrittenWhileReadMessage.
  void watch_for_writers(ReadWitness witness) { witness_ = std::make_shared<const ReadWitness>(std::move(witness)); }
  // Whether a watched connection's database was written by another program
  // since it was opened; false for one not watched.
  bool written_by_another_program() const { return witness_ && witness_->saw_another_writer(); }
  // What the connection watches with, shared with its statements; none
  // when it is not watched.
  const std::shared_ptr<const ReadWitness>& witness() const { return witness_; }
  // SQLite's message for the connection's last failure, or
  // kLeftMidWriteMessage in place of its own for a hot journal,
  // kMovedWhileWrittenMessage for a file moved from its name and, on a
  // watched connection, kWrittenWhileReadMessage.
  std::string last_error() const;
  // The rowid of the last successful INSERT on this connection.
  std::int64_t last_insert_row_id() const;
  // The rows that the last finished INSERT, UPDATE or DELETE changed, not
  // counting those changed by triggers.
  std::int64_t changes() const;
  // True while a transaction is open (autocommit is off).
  bool in_transaction() const;
  // Gives back the database pages that the connection keeps cached between
  // statements, once a stage has read all it will read of them.
  void release_cached_pages() const;

 private:
  sqlite3* handle_;
  std::filesystem::path file_;
  BusyBudget budget_;  // the one its busy handler draws on
  // The progress handler's count, where moving the connection leaves it.
  std::unique_ptr<std::uint64_t> checks_left_;
  std::shared_ptr<const ReadWitness> witness_;
};

// SQLite's storage classes, as the column-type error names them.
enum class StorageClass { Null, Integer, Real, Text, Blob };

std::string_view storage_class_name(StorageClass storage_class);

// A column's value as stored, in whatever storage class it has. The bytes of
// TEXT (not checked for UTF-8) and of a BLOB point into the statement and
// stay valid until it steps again.
struct SqlTextBytes {
  std::string_view bytes;
};
struct SqlBlobBytes {
  std::span<const std::uint8_t> bytes;
};
using ColumnValue = std::variant<std::nullptr_t, std::int64_t, double, SqlTextBytes, SqlBlobBytes>;

// How a step that met a value longer than its connection takes reads,
// SQLite's "string or blob too big" filled in.
inline constexpr std::string_view kValueTooLongMessage =
    "A value in the database is longer than any value Engine DJ stores: {}";

// One compiled statement, finalized when dropped.
//
// Column readers are strict: an integer column accepts only INTEGER, a text
// column only TEXT holding valid UTF-8, a blob column only BLOB; the
// optional forms also accept NULL.
// Any other value fails with "Invalid column type {} at index: {}, name: {}".
class Statement {
 public:
  // Compiles exactly one statement (sqlite3_prepare_v3, flags 0); fails with
  // SQLite's message.
  static Result<Statement> prepare(const Connection& connection, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int parameter_count() const;
  // Positions start at 1.
  Result<void> bind(int position, std::int64_t value);
  Result<void> bind(int position, std::string_view text);
  Result<void> bind(int position, std::span<const std::uint8_t> blob);

  // True when a row is ready, false when the statement is done; SQLite's
  // message when the step fails (a busy database after the busy timeout),
  // kValueTooLongMessage for a value too long.
  Result<bool> step();
  // Back to before the first step; bound values are kept.
  void reset();

  StorageClass storage_class(int column) const;
  std::string column_name(int column) const;
  Result<std::int64_t> integer(int column) const;
  Result<std::string> text(int column) const;
  Result<std::optional<std::int64_t>> optional_integer(int column) const;
  Result<std::optional<std::string>> optional_text(int column) const;
  // NULL or a BLOB, whose bytes stay valid until the next step.
  Result<std::optional<std::span<const std::uint8_t>>> optional_blob(int column) const;
  // Any storage class; never fails.
  ColumnValue value(int column) const;

 private:
  Statement(sqlite3_stmt* statement, const Connection& connection) noexcept
      : statement_(statement), connection_(connection.handle()), witness_(connection.witness()) {}
  std::span<const std::uint8_t> blob_bytes(int column) const;

  sqlite3_stmt* statement_;
  sqlite3* connection_;  // not owned
  std::shared_ptr<const ReadWitness> witness_;
};

// Prepares `sql` (one statement) and steps it to its end, ignoring any rows:
// transaction control and pragmas. SQLite's message on failure.
Result<void> execute(const Connection& connection, std::string_view sql);

}  // namespace vaskel::library
