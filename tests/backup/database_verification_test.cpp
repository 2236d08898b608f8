/*
 * Checks the summary and the error texts that verify_databases gives for folders laid out on disk.
 * The libraries are built through a SQLite connection that is closed before the check; one file or
 * name is then added, damaged or replaced. Where SQLite or the read-only open supplies the
 * wording, the test first obtains that wording itself and expects it back unchanged.
 */
#include "backup/database_verification.hpp"

#include <gtest/gtest.h>

#include "library/read_only.hpp"
#include "support/engine_library.hpp"
#include "support/folder_files.hpp"
#include "support/fixture_files.hpp"
#include "support/sqlite_file.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::backup {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::EngineSchema;
using testing::TempDir;

TEST(DatabaseVerification, CountsTheSoundDatabasesOfTheRealSchema) {
  EngineLibrary library(EngineSchema::V3_0_2);
  library.close();
  EXPECT_EQ(*verify_databases(library.database_folder()), "ok (1 databases)");
  library.add_history_database();
  // M2.DB has its extension in capitals and still counts as the third database.
  testing::create_engine_database(library.database_file("M2.DB"), EngineSchema::V3_0_2);
  EXPECT_EQ(*verify_databases(library.database_folder()), "ok (3 databases)");
  // Read only: nothing new beside the databases.
  EXPECT_EQ(testing::snapshot_folder(library.database_folder()).size(), 3u);
}

TEST(DatabaseVerification, RefusesAFolderWithoutDatabaseFiles) {
  TempDir dir;
  // Each folder fails in its own way: only companion files, a database one level too deep, no
  // folder at all, and a file named .db, which std::filesystem treats as a stem without extension.
  testing::make_tree(dir.path(), {"wal/m.db-wal=8", "wal/m.db-shm=8", "sub/deeper/m.db", "plain/.db"});
  for (const fs::path& folder : {dir.path() / "wal", dir.path() / "sub", dir.path() / "missing", dir.path() / "plain"}) {
    SCOPED_TRACE(folder.string());
    EXPECT_EQ(verify_databases(folder).error().message, "The backup contains no SQLite database files.");
  }
}

TEST(DatabaseVerification, StopsAtTheFirstDatabaseThatIsNotSound) {
  EngineLibrary library(EngineSchema::Minimal);
  library.close();
  // Sorted before m.db: the text file is met first and ends the check.
  testing::make_tree(library.database_folder(), {"notes.db=100"});
  EXPECT_EQ(verify_databases(library.database_folder()).error().message,
            "Backup verification failed for notes.db: file is not a database");
  // With the text file gone, the next check gets as far as m.db.
  fs::remove(library.database_file("notes.db"));

  testing::overstate_cell_count(library.main_database(), "Track");
  std::optional<std::string> first_row;
  {
    testing::SqliteFile db(library.main_database());
    first_row = db.text("PRAGMA quick_check");
  }
  // Without visible damage the message expected below would prove nothing.
  ASSERT_TRUE(first_row && *first_row != "ok");
  // The first row of the report as SQLite gave it, line breaks and all.
  EXPECT_EQ(verify_databases(library.database_folder()).error().message,
            "Database m.db verification returned: " + *first_row);
}

TEST(DatabaseVerification, PassesOnTheMessageOfTheReadOnlyOpen) {
  EngineLibrary library(EngineSchema::Minimal);
  // The file stays a sound database, but Track is now a view, which the read-only open refuses.
  library.db().exec("DROP TABLE Track; CREATE VIEW Track AS SELECT 1 AS id");
  library.close();
  const auto opened = library::open_read_only(library.main_database());
  ASSERT_FALSE(opened.ok());
  EXPECT_TRUE(opened.error().message.starts_with("Cannot open m.db in read-only mode: ")) << opened.error().message;
  EXPECT_EQ(verify_databases(library.database_folder()).error().message, opened.error().message);
}

TEST(DatabaseVerification, RefusesADatabaseWhoseNameIsNotText) {
  EngineLibrary library(EngineSchema::V3_0_2);
  library.close();
  // An intact copy: only its name keeps it from being checked.
  fs::copy_file(library.main_database(), library.database_file("hm\xE9.db"));
  // A lone E9 byte is not UTF-8, so the message shows U+FFFD, encoded EF BF BD, in its place.
  EXPECT_EQ(verify_databases(library.database_folder()).error().message,
            "The backup cannot check the database hm\xEF\xBF\xBD.db: its name is not valid UTF-8.");
}

}  // namespace
}  // namespace vaskel::backup
