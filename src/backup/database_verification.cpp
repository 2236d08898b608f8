#include "backup/database_verification.hpp"

#include "common/file_io.hpp"
#include "common/fill.hpp"
#include "library/integrity.hpp"
#include "library/locations.hpp"
#include "library/read_only.hpp"
#include "library/single_row.hpp"

namespace vaskel::backup {

namespace {

// The first row of the quick check; the connection is closed on return,
// whatever happened.
Result<std::string> quick_check_row(const std::filesystem::path& database, const std::string& name) {
  auto connection = library::open_read_only(database);
  if (!connection) return std::move(connection).error();
  auto statement = library::Statement::prepare(*connection, library::kQuickCheckSql);
  if (!statement) {
    return fail(fill_in("Backup verification failed for {}: {}", name, statement.error().message));
  }
  auto row = library::query_row_text(*statement);
  if (!row) return fail(fill_in("Backup verification failed for {}: {}", name, row.error().message));
  return row;
}

}  // namespace

Result<std::string> verify_databases(const std::filesystem::path& folder) {
  const auto databases = library::list_db_files(folder);
  if (databases.empty()) return fail("The backup contains no SQLite database files.");
  for (const std::filesystem::path& database : databases) {
    const std::string name = file_name_text(database).value_or("unknown.db");
    auto row = quick_check_row(database, name);
    if (!row) return std::move(row).error();
    if (!library::is_intact_check_row(*row)) {
      return fail(fill_in("Database {} verification returned: {}", name, *row));
    }
  }
  return fill_in("ok ({} databases)", databases.size());
}

}  // namespace vaskel::backup
