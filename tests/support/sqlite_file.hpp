// A read-write SQLite connection for building test databases; every failure
// throws, so a fixture that cannot be built fails its test loudly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace vaskel::testing {

struct Blob {
  std::vector<std::uint8_t> bytes;
};

// One bound value: NULL, INTEGER, REAL, TEXT or BLOB.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

class SqliteFile {
 public:
  // Opens (creating when missing) the database at `path`.
  explicit SqliteFile(const std::filesystem::path& path);
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  // Runs one or more statements without parameters.
  void exec(std::string_view sql);
  // Runs one statement with bound values; returns the last insert row id.
  std::int64_t run(std::string_view sql, const std::vector<SqlValue>& values = {});
  // The first column of every row, as SQLite gives it.
  std::vector<SqlValue> column(std::string_view sql, const std::vector<SqlValue>& values = {});
  std::optional<std::int64_t> integer(std::string_view sql,
                                      const std::vector<SqlValue>& values = {});
  std::optional<std::string> text(std::string_view sql, const std::vector<SqlValue>& values = {});

  // Switches this connection's triggers off or on again: plants the damage
  // that Engine DJ's own triggers would repair (or loop forever on, like a
  // cycle of parents) in a real-schema library.
  void set_triggers_enabled(bool enabled);

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Damages the closed database at `path` so that "PRAGMA quick_check" reports
// problems while its schema stays readable: the root page of `object` (a
// table or an index) claims seven more cells than it holds.
void overstate_cell_count(const std::filesystem::path& path, std::string_view object);

// A text value; keeps call sites short.
inline SqlValue sql_text(std::string_view text) { return std::string(text); }

}  // namespace vaskel::testing
