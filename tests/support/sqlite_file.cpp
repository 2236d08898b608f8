/*
 * Runs SQL for test databases and turns SQLite's error codes into exceptions. run() and column()
 * prepare a Statement, bind its values and step it to the end; integer() and text() narrow what
 * column() returns to its first row. A Statement lives within one such call, so it is finalized
 * before the connection closes. overstate_cell_count() needs a connection just to locate a page,
 * then edits the file directly.
 */
#include "support/sqlite_file.hpp"

#include <sqlite3.h>

#include <fstream>
#include <stdexcept>

namespace vaskel::testing {

namespace {

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // Compiles the first statement in sql and ignores the rest, as no tail pointer is passed. On
    // failure stmt_ stays null, so the throw leaves nothing to finalize.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
      throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db) + " in " +
                               std::string(sql));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind(const std::vector<SqlValue>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      // SQLite numbers parameters from 1, so values[0] goes to parameter 1. More values than
      // parameters is an error and throws; a parameter left without a value reads as NULL.
      const int at = static_cast<int>(i) + 1;
      const SqlValue& v = values[i];
      int rc = SQLITE_OK;
      if (std::holds_alternative<std::nullptr_t>(v)) rc = sqlite3_bind_null(stmt_, at);
      if (auto* n = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(stmt_, at, *n);
      if (auto* d = std::get_if<double>(&v)) rc = sqlite3_bind_double(stmt_, at, *d);
      if (auto* s = std::get_if<std::string>(&v)) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the values need not outlive bind().
        rc = sqlite3_bind_text(stmt_, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      }
      if (auto* b = std::get_if<Blob>(&v)) {
        rc = sqlite3_bind_blob(stmt_, at, b->bytes.data(), static_cast<int>(b->bytes.size()),
                               SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) throw std::runtime_error(std::string("bind: ") + sqlite3_errmsg(db_));
    }
  }

  // True while there is a row.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(db_));
  }

  SqlValue value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
      case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
      case SQLITE_FLOAT: return sqlite3_column_double(stmt_, column);
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // The byte count keeps text with embedded NULs whole, and the copy outlives the next
        // step(), which invalidates SQLite's buffer.
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
      }
      case SQLITE_BLOB: {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
        return Blob{std::vector<std::uint8_t>(data, data + size)};
      }
      default: return nullptr;
    }
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

SqliteFile::SqliteFile(const std::filesystem::path& path) {
  const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
  if (rc != SQLITE_OK) {
    // Copied before the close, which frees the handle the text belongs to. The close has to happen
    // here because the destructor does not run when the constructor throws.
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    throw std::runtime_error("open " + path.string() + ": " + message);
  }
  // A statement waits up to five seconds for another connection's lock before it fails as busy.
  sqlite3_busy_timeout(db_, 5000);
}

SqliteFile::~SqliteFile() { sqlite3_close(db_); }

void SqliteFile::exec(std::string_view sql) {
  char* error = nullptr;
  // The copy supplies the terminating NUL that sqlite3_exec needs and a string_view may lack.
  if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("exec: " + message);
  }
}

void SqliteFile::set_triggers_enabled(bool enabled) {
  // Receives the setting in force after the call; -1 matches neither state, so a value SQLite did
  // not write fails the check.
  int now = -1;
  if (sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled ? 1 : 0, &now) != SQLITE_OK ||
      now != (enabled ? 1 : 0)) {
    throw std::runtime_error(std::string("set triggers: ") + sqlite3_errmsg(db_));
  }
}

std::int64_t SqliteFile::run(std::string_view sql, const std::vector<SqlValue>& values) {
  Statement statement(db_, sql);
  statement.bind(values);
  while (statement.step()) {
  }
  // The row id belongs to the connection: after a statement that inserts nothing it is still that
  // of an earlier insert, or 0 if there was none.
  return sqlite3_last_insert_rowid(db_);
}

std::vector<SqlValue> SqliteFile::column(std::string_view sql, const std::vector<SqlValue>& values) {
  Statement statement(db_, sql);
  statement.bind(values);
  std::vector<SqlValue> out;
  while (statement.step()) out.push_back(statement.value(0));
  return out;
}

std::optional<std::int64_t> SqliteFile::integer(std::string_view sql,
                                                const std::vector<SqlValue>& values) {
  const auto rows = column(sql, values);
  if (rows.empty()) return std::nullopt;
  // No row, NULL and a value of another type all end as none; a REAL 1.0 is not converted.
  if (auto* n = std::get_if<std::int64_t>(&rows.front())) return *n;
  return std::nullopt;
}

std::optional<std::string> SqliteFile::text(std::string_view sql,
                                            const std::vector<SqlValue>& values) {
  const auto rows = column(sql, values);
  if (rows.empty()) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&rows.front())) return *s;
  return std::nullopt;
}

void overstate_cell_count(const std::filesystem::path& path, std::string_view object) {
  std::int64_t page = 0;
  std::int64_t page_size = 0;
  {
    // This scope closes the connection before the file is edited outside SQLite.
    SqliteFile db(path);
    page = db.integer("SELECT rootpage FROM sqlite_master WHERE name = ?", {std::string(object)})
               .value_or(0);
    page_size = db.integer("PRAGMA page_size").value_or(0);
  }
  // Page 1 begins with the 100-byte file header, so the offset below would not fit it. An unknown
  // name gives page 0 and stops here too.
  if (page < 2) throw std::runtime_error("no b-tree page of its own for " + std::string(object));
  // The cell count: bytes 3 and 4 of a b-tree page header, big-endian.
  const auto offset = static_cast<std::streamoff>((page - 1) * page_size + 3);
  // Opening for both input and output keeps the existing content. With 4096-byte pages, page 3 has
  // its count at 2 * 4096 + 3 = 8195.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  unsigned char count[2] = {};
  file.seekg(offset);
  file.read(reinterpret_cast<char*>(count), 2);
  // A count of 250, bytes 0 and 250, becomes 257, bytes 1 and 1.
  const int overstated = ((count[0] << 8) | count[1]) + 7;
  count[0] = static_cast<unsigned char>(overstated >> 8);
  count[1] = static_cast<unsigned char>(overstated & 0xFF);
  file.seekp(offset);
  file.write(reinterpret_cast<const char*>(count), 2);
  // A failed open or read leaves the stream failed and the write without effect, so this one check
  // covers every step.
  if (!file) throw std::runtime_error("cannot damage " + path.string());
}

}  // namespace vaskel::testing
