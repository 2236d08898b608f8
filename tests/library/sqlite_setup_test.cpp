/*
 * Checks that SQLite takes a path beginning with "file:" as a plain file name, and that this
 * process-wide setting is refused once SQLite is initialised.
 */
#include "library/sqlite_setup.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

// The test main turned URI names off before any other SQLite call.
TEST(SqliteSetup, PathsThatLookLikeUrisAreFileNames) {
  testing::TempDir dir;
  const auto current = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2("file:x.db?mode=rwc", &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_close(db);
  // Restored before the first assertion, because a failed ASSERT returns at once and would leave
  // later tests in the temporary folder.
  std::filesystem::current_path(current);
  ASSERT_EQ(rc, SQLITE_OK);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "file:x.db?mode=rwc"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.db"));
}

TEST(SqliteSetup, CannotBeChangedOnceSqliteRuns) {
  ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);
  EXPECT_FALSE(disable_sqlite_uri_names().ok());
}

}  // namespace
}  // namespace vaskel::library
