/*
 * Checks the databases of a folder one after another and turns the first failure into the caller's
 * wording. check_databases lists the files and judges the row that quick_check_row reads from
 * each; verify_databases keeps only their number. One busy budget is handed to every connection,
 * so quick_check_row compares its count before and after to tell whether this database was the one
 * held.
 */
#include "backup/database_verification.hpp"

#include "common/file_io.hpp"
#include "common/fill.hpp"
#include "common/text.hpp"
#include "library/integrity.hpp"
#include "library/locations.hpp"
#include "library/read_only.hpp"
#include "library/single_row.hpp"

namespace vaskel::backup {

namespace {

// The first row of the quick check; the connection is closed on return,
// whatever happened.
Result<std::string> quick_check_row(const std::filesystem::path& database, const std::string& name,
                                    const VerificationMessages& messages, const library::BusyBudget& budget) {
  auto connection = library::open_read_only(database, budget);
  if (!connection) return std::move(connection).error();
  // Taken once the database is open, so that only a budget that runs out while preparing or
  // reading counts as held: a count going from 0 to 1 selects in_use.
  const std::uint64_t exhaustions = budget.exhaustions();
  const auto failed = [&](const Error& error) {
    const bool held = budget.exhaustions() > exhaustions;
    if (held && !messages.in_use.empty()) return fail(std::string(messages.in_use));
    return fail(fill_in("Backup verification failed for {}: {}", name, error.message));
  };
  // Declared after the connection and so destroyed before it: SQLite wants statements finalized
  // before their connection closes.
  auto statement = library::Statement::prepare(*connection, library::kQuickCheckSql);
  if (!statement) return failed(statement.error());
  auto row = library::query_row_text(*statement);
  if (!row) return failed(row.error());
  return row;
}

}  // namespace

void to_json(OrderedJson& json, const DatabaseCheck& check) {
  json = OrderedJson{{"database", check.database}, {"integrity", check.integrity}};
}

Result<std::vector<DatabaseCheck>> check_databases(const std::filesystem::path& folder,
                                                   const VerificationMessages& messages,
                                                   const library::BusyBudget& budget) {
  const auto databases = library::list_db_files(folder);
  // An empty folder is a failure, so a successful result holds at least one check.
  if (databases.empty()) return fail(std::string(messages.no_database));
  std::vector<DatabaseCheck> checks;
  for (const std::filesystem::path& database : databases) {
    std::string name = file_name_text(database).value_or("unknown.db");
    // The whole path is tested, not only the file name, so a folder above with invalid bytes fails
    // here too.
    if (!is_valid_utf8(database.native())) {
      return fail(fill_in("The backup cannot check the database {}: its name is not valid UTF-8.", name));
    }
    auto row = quick_check_row(database, name, messages, budget);
    if (!row) return std::move(row).error();
    if (!library::is_intact_check_row(*row)) return fail(fill_in(messages.not_intact, name, *row));
    // The moves come last because the failure messages above still need the name and the row.
    checks.push_back({std::move(name), std::move(row).value()});
  }
  return checks;
}

std::string verification_summary(std::size_t database_count) {
  return fill_in("ok ({} databases)", database_count);
}

Result<std::string> verify_databases(const std::filesystem::path& folder, const VerificationMessages& messages,
                                     const library::BusyBudget& budget) {
  const auto checks = check_databases(folder, messages, budget);
  if (!checks) return checks.error();
  return verification_summary(checks->size());
}

}  // namespace vaskel::backup
