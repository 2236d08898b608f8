/*
 * Wraps SQLite's C calls in owners that close or finalize their handle when dropped, and turns its
 * result codes into Result values. A Connection carries its handle with what the handlers draw on
 * and the witness that judges failures; a Statement made from it copies the raw handle and shares
 * the witness. Once a step gives a row, value() fetches a column as stored and the strict readers
 * accept or refuse it.
 */
#include "library/connection.hpp"

#include <sqlite3.h>

#include <utility>

#include "common/fill.hpp"
#include "common/text.hpp"
#include "library/column_values.hpp"

namespace vaskel::library {

namespace {

// The message for the last failure on `handle`, judged by `witness` when
// the connection is watched.
std::string error_text(sqlite3* handle, const ReadWitness* witness) {
  // The extended code is needed: the two read-only cases told apart below share one primary code,
  // SQLITE_READONLY.
  const int code = sqlite3_extended_errcode(handle);
  if (witness != nullptr && witness->explains(code)) return std::string(kWrittenWhileReadMessage);
  if (code != SQLITE_READONLY_ROLLBACK && code != SQLITE_READONLY_DBMOVED) return sqlite3_errmsg(handle);
  const char* file = sqlite3_db_filename(handle, "main");
  // SQLite gives null or an empty name for a database without a file; the message then says
  // "file".
  const std::string name = file != nullptr && *file != '\0' ? path_text(std::filesystem::path(file).filename()) : "";
  return fill_in(code == SQLITE_READONLY_ROLLBACK ? kLeftMidWriteMessage : kMovedWhileWrittenMessage,
                 name.empty() ? std::string("file") : name);
}

}  // namespace

// Runs before the members go, so the count and the budget that the handlers use outlive the
// handle. Closing a null handle, as after a move, does nothing.
Connection::~Connection() { sqlite3_close(handle_); }

// The progress handler holds the address of the count on the heap, not of this object, so moving
// the pointer keeps it right.
Connection::Connection(Connection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      file_(std::move(other.file_)),
      budget_(std::move(other.budget_)),
      checks_left_(std::move(other.checks_left_)),
      witness_(std::move(other.witness_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The old handle is closed first, while the count its progress handler points to still exists;
    // assigning checks_left_ below frees it.
    sqlite3_close(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    file_ = std::move(other.file_);
    budget_ = std::move(other.budget_);
    checks_left_ = std::move(other.checks_left_);
    witness_ = std::move(other.witness_);
  }
  return *this;
}

Result<void> Connection::wait_within(const BusyBudget& budget) {
  if (!budget.govern(handle_)) return fail(last_error());
  budget_ = budget;
  return {};
}

namespace {

// Steps between two calls of the progress handler.
constexpr int kStepsBetweenChecks = 1000;

// A nonzero return interrupts the running statement. The count then stays at zero, so later
// statements are stopped at their first check too.
int on_progress(void* checks_left) {
  auto& left = *static_cast<std::uint64_t*>(checks_left);
  if (left == 0) return 1;
  --left;
  return 0;
}

}  // namespace

void Connection::limit_steps(std::uint64_t steps) {
  // Rounded down to whole checks: 2500 steps give 2, so the calls after about 1000 and 2000 steps
  // pass and the one after about 3000 interrupts. Fewer than 1000 steps give 0, and the first call
  // interrupts.
  checks_left_ = std::make_unique<std::uint64_t>(steps / kStepsBetweenChecks);
  sqlite3_progress_handler(handle_, kStepsBetweenChecks, &on_progress, checks_left_.get());
}

std::string Connection::last_error() const { return error_text(handle_, witness_.get()); }

std::int64_t Connection::last_insert_row_id() const { return sqlite3_last_insert_rowid(handle_); }

std::int64_t Connection::changes() const { return sqlite3_changes64(handle_); }

// Asked of SQLite rather than remembered, since some errors make it roll a transaction back by
// itself.
bool Connection::in_transaction() const { return sqlite3_get_autocommit(handle_) == 0; }

void Connection::release_cached_pages() const { sqlite3_db_release_memory(handle_); }

std::string_view storage_class_name(StorageClass storage_class) {
  switch (storage_class) {
    case StorageClass::Null: return "Null";
    case StorageClass::Integer: return "Integer";
    case StorageClass::Real: return "Real";
    case StorageClass::Text: return "Text";
    case StorageClass::Blob: return "Blob";
  }
  return "Null";
}

Result<Statement> Statement::prepare(const Connection& connection, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(connection.handle(), sql.data(), static_cast<int>(sql.size()),
                                    0, &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    return fail(connection.last_error());
  }
  // A text of only blanks or comments compiles to nothing; our texts never
  // are, but a null statement must not reach step().
  if (statement == nullptr) return fail("The SQL text holds no statement");
  return Statement(statement, connection);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)),
      connection_(other.connection_),
      witness_(std::move(other.witness_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
    connection_ = other.connection_;
    witness_ = std::move(other.witness_);
  }
  return *this;
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(statement_); }

Result<void> Statement::bind(int position, std::int64_t value) {
  if (sqlite3_bind_int64(statement_, position, value) != SQLITE_OK) {
    return fail(sqlite3_errmsg(connection_));
  }
  return {};
}

Result<void> Statement::bind(int position, std::string_view text) {
  // SQLITE_TRANSIENT has SQLite copy the bytes before the call returns, so the caller's text may
  // go before the first step.
  if (sqlite3_bind_text(statement_, position, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    return fail(sqlite3_errmsg(connection_));
  }
  return {};
}

Result<void> Statement::bind(int position, std::span<const std::uint8_t> blob) {
  if (sqlite3_bind_blob64(statement_, position, blob.data(), blob.size(), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    return fail(sqlite3_errmsg(connection_));
  }
  return {};
}

Result<bool> Statement::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The low byte is the primary code, whether or not the result is an extended one: 776 gives 8.
  if ((rc & 0xFF) == SQLITE_TOOBIG) return fail(fill_in(kValueTooLongMessage, sqlite3_errmsg(connection_)));
  // Judged by the statement's own handle and witness, so it still works after the Connection
  // object has been moved.
  return fail(error_text(connection_, witness_.get()));
}

// The result is dropped: it only repeats a failure of the last step, which step() has already
// returned.
void Statement::reset() { sqlite3_reset(statement_); }

StorageClass Statement::storage_class(int column) const {
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER: return StorageClass::Integer;
    case SQLITE_FLOAT: return StorageClass::Real;
    case SQLITE_TEXT: return StorageClass::Text;
    case SQLITE_BLOB: return StorageClass::Blob;
    default: return StorageClass::Null;
  }
}

std::string Statement::column_name(int column) const {
  const char* name = sqlite3_column_name(statement_, column);
  return name ? lossy_utf8(name) : std::string();
}

Result<std::int64_t> Statement::integer(int column) const {
  return integer_value(value(column), column, [&] { return column_name(column); });
}

Result<std::string> Statement::text(int column) const {
  auto text = text_value(value(column), column, [&] { return column_name(column); });
  if (!text) return std::move(text).error();
  return std::string(*text);
}

Result<std::optional<std::int64_t>> Statement::optional_integer(int column) const {
  if (storage_class(column) == StorageClass::Null) return std::optional<std::int64_t>();
  auto value = integer(column);
  if (!value) return std::move(value).error();
  return std::optional<std::int64_t>(*value);
}

Result<std::optional<std::string>> Statement::optional_text(int column) const {
  if (storage_class(column) == StorageClass::Null) return std::optional<std::string>();
  auto value = text(column);
  if (!value) return std::move(value).error();
  return std::optional<std::string>(std::move(*value));
}

Result<std::optional<std::span<const std::uint8_t>>> Statement::optional_blob(int column) const {
  return optional_blob_value(value(column), column, [&] { return column_name(column); });
}

ColumnValue Statement::value(int column) const {
  // Each case reads the value in the class it is stored in, so SQLite has no conversion to make
  // and the class stays as found.
  switch (storage_class(column)) {
    case StorageClass::Null: return nullptr;
    case StorageClass::Integer:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
    case StorageClass::Real: return sqlite3_column_double(statement_, column);
    case StorageClass::Text: {
      // The pointer is fetched before the size, so that the size counts the bytes of this very
      // form.
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
      return SqlTextBytes{bytes ? std::string_view(bytes, size) : std::string_view()};
    }
    case StorageClass::Blob: return SqlBlobBytes{blob_bytes(column)};
  }
  return nullptr;
}

std::span<const std::uint8_t> Statement::blob_bytes(int column) const {
  // An empty BLOB comes back as a null pointer.
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
  return bytes ? std::span<const std::uint8_t>(bytes, size) : std::span<const std::uint8_t>();
}

Result<void> execute(const Connection& connection, std::string_view sql) {
  // Finalized on each way out, failures included, so that no live statement is left to keep the
  // connection from closing.
  auto statement = Statement::prepare(connection, sql);
  if (!statement) return std::move(statement).error();
  for (;;) {
    auto row = statement->step();
    if (!row) return std::move(row).error();
    if (!*row) return {};
  }
}

StorageClass storage_class_of(const ColumnValue& value) {
  constexpr StorageClass kKinds[] = {StorageClass::Null, StorageClass::Integer, StorageClass::Real,
                                     StorageClass::Text, StorageClass::Blob};
  // The array follows the order of ColumnValue's alternatives, and the two must change together: a
  // double has index 2 and gives Real.
  return kKinds[value.index()];
}

Error column_type_error(StorageClass kind, int column, std::string_view name) {
  return fail(fill_in("Invalid column type {} at index: {}, name: {}", storage_class_name(kind), column, name));
}

Error invalid_text_error(int column, std::string_view name) {
  return fail(fill_in("Invalid UTF-8 text at index: {}, name: {}", column, name));
}

}  // namespace vaskel::library
