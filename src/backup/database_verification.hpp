// The one soundness check of backups and restores: SQLite's quick check on
// every database file of one folder, read-only. Run on a source before an
// archive is written, and on a restore's staged and installed databases.
#pragma once

#include <filesystem>
#include <string>

#include "common/result.hpp"

namespace vaskel::backup {

// "ok ({n} databases)" when every database of list_db_files(folder) reports
// ok (the word stays plural for one). Stops at the first that does not:
// - "The backup contains no SQLite database files." (none, or no folder);
// - open_read_only's own message;
// - "Backup verification failed for {name}: {reason}" when the check cannot
//   be prepared or its first row read (a file that is no database, a busy one);
// - "Database {name} verification returned: {first row}".
// Names are file names as text. Writes nothing and leaves no connection open.
Result<std::string> verify_databases(const std::filesystem::path& folder);

}  // namespace vaskel::backup
