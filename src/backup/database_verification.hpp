// The one soundness check of backups and restores: SQLite's quick check on
// every database file of one folder, read-only. Run on a source before an
// archive is written, on a restore's staged and installed databases, and on
// the copy a folder backup made (which words its failures its own way).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "library/busy_budget.hpp"

namespace vaskel::backup {

// One database that passed: its file name as text and the first row of its
// quick check as SQLite gave it ("ok" in some letter case).
struct DatabaseCheck {
  std::string database;
  std::string integrity;
  bool operator==(const DatabaseCheck&) const = default;
};

void to_json(OrderedJson& json, const DatabaseCheck& check);

// How a caller words the failures that are its own; the others ("Backup
// verification failed for {name}: {reason}", open_read_only's message) are
// the same for all.
struct VerificationMessages {
  std::string_view no_database;  // no database file in the folder
  std::string_view not_intact;   // "{name}" and "{first row}" to fill
  // A database another program held past the budget; when empty, the
  // failure reads as any other ("... failed for {name}: database is locked").
  std::string_view in_use = {};
};

// The archive's wording, and the restore's, which differs only in what to
// close Engine DJ before.
inline constexpr VerificationMessages kArchiveVerificationMessages{
    "The backup contains no SQLite database files.", "Database {} verification returned: {}",
    "Close Engine DJ before creating a backup."};
inline constexpr VerificationMessages kRestoreVerificationMessages{
    kArchiveVerificationMessages.no_database, kArchiveVerificationMessages.not_intact,
    "Close Engine DJ before restoring a backup."};

// Checks every database of list_db_files(folder), in that order, and stops
// at the first that does not pass:
// - `no_database` when there is none (or no such folder);
// - "The backup cannot check the database {name}: its name is not valid
//   UTF-8." for a path that no database connection takes;
// - open_read_only's own message;
// - `in_use` (when set) for a database that another program holds past the
//   one busy budget its connections share;
// - "Backup verification failed for {name}: {reason}" when the check cannot
//   be prepared or its first row read (a file that is no database, a busy one);
// - `not_intact` with the name and the first row.
// Writes nothing, whatever the journal mode, and leaves no connection open.
Result<std::vector<DatabaseCheck>> check_databases(const std::filesystem::path& folder,
                                                   const VerificationMessages& messages,
                                                   const library::BusyBudget& budget = library::BusyBudget());

// "ok ({n} databases)" (the word stays plural for one).
std::string verification_summary(std::size_t database_count);

// check_databases with the archive's (or the restore's) wording, summarised.
Result<std::string> verify_databases(const std::filesystem::path& folder,
                                     const VerificationMessages& messages = kArchiveVerificationMessages,
                                     const library::BusyBudget& budget = library::BusyBudget());

}  // namespace vaskel::backup
