#include "library/read_only.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>

#include "library/single_row.hpp"
#include "support/engine_library.hpp"
#include "support/folder_files.hpp"
#include "support/shared_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::EngineLibrary;
using testing::EngineSchema;
using testing::SqliteFile;
using testing::TempDir;

TEST(OpenReadOnly, AMissingFileIsAnErrorAndStaysMissing) {
  TempDir temp;
  const fs::path path = temp.path() / "m.db";
  const auto connection = open_read_only(path);
  ASSERT_FALSE(connection.ok());
  EXPECT_EQ(connection.error().message,
            "Cannot open m.db in read-only mode: unable to open database file: " + path.string());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(OpenReadOnly, PathsThatLookLikeUrisAreFileNames) {
  // The program's main turns URI names off; with them on, these names
  // would create or reinterpret files.
  TempDir temp;
  for (const std::string name : {"file:x.db?mode=rwc", "x.db?mode=rwc", "file:m.db"}) {
    SCOPED_TRACE(name);
    const auto missing = open_read_only(temp.path() / name);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(fs::is_empty(temp.path()));
    { SqliteFile made(temp.path() / name); made.exec("CREATE TABLE t (x); INSERT INTO t VALUES (7);"); }
    const auto opened = open_read_only(temp.path() / name);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(query_count(*opened, "SELECT x FROM t"), 7);
    fs::remove(temp.path() / name);
  }
}

TEST(OpenReadOnly, RefusesPathsThatAreNotText) {
  struct Case {
    std::string name;
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {"invalid UTF-8", "/tmp/m\xFF.db",
       "Cannot open m\xEF\xBF\xBD.db in read-only mode: Invalid path: /tmp/m\xEF\xBF\xBD.db"},
      {"a NUL inside", std::string("/tmp/a\0b/m.db", 13),
       "Cannot open m.db in read-only mode: Invalid path: " + std::string("/tmp/a\0b/m.db", 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto connection = open_read_only(fs::path(c.path));
    ASSERT_FALSE(connection.ok());
    EXPECT_EQ(connection.error().message, c.message);
  }
}

TEST(OpenReadOnly, ANonDatabaseOpensAndFailsAtTheFirstStatement) {
  TempDir temp;
  const fs::path path = temp.path() / "m.db";
  std::ofstream(path) << "these are my notes, not a database\n";
  const auto connection = open_read_only(path);
  ASSERT_TRUE(connection.ok());
  const auto statement = Statement::prepare(*connection, "PRAGMA quick_check");
  ASSERT_FALSE(statement.ok());
  EXPECT_EQ(statement.error().message, "file is not a database");
}

TEST(OpenReadOnly, NeverWritesAndRelativePathsOpenFromTheWorkingFolder) {
  VASKEL_REQUIRE_SHARED_FIXTURES();
  EngineLibrary library(EngineSchema::V3_0_2);
  library.add_track({.title = "One"});
  library.close();
  const auto before = testing::snapshot_folder(library.root());

  const fs::path previous = fs::current_path();
  fs::current_path(library.database_folder());
  auto connection = open_read_only("m.db");
  fs::current_path(previous);
  ASSERT_TRUE(connection.ok()) << connection.error().message;
  EXPECT_EQ(query_count(*connection, "SELECT COUNT(*) FROM Track"), 1);
  EXPECT_EQ(sqlite3_db_readonly(connection->handle(), "main"), 1);
  {
    auto insert = Statement::prepare(*connection, "INSERT INTO Track (title) VALUES ('Two')");
    ASSERT_TRUE(insert.ok());
    const auto stepped = insert->step();
    ASSERT_FALSE(stepped.ok());
    EXPECT_EQ(stepped.error().message, "attempt to write a readonly database");
  }
  EXPECT_EQ(query_count(*connection, "SELECT COUNT(*) FROM Track"), 1);
  EXPECT_EQ(testing::snapshot_folder(library.root()), before);
}

TEST(OpenReadOnly, WaitsForALockedDatabaseOnlyAsLongAsTheBusyTimeout) {
  EngineLibrary library(EngineSchema::Minimal);
  library.db().exec("BEGIN EXCLUSIVE; INSERT INTO Playlist (title) VALUES ('held');");
  auto connection = open_read_only(library.main_database(), 100ms);
  ASSERT_TRUE(connection.ok());
  const auto started = std::chrono::steady_clock::now();
  const auto count = query_integer(*connection, "SELECT COUNT(*) FROM Playlist");
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(count.error().message, "database is locked");
  EXPECT_GE(waited, 100ms);
  library.db().exec("COMMIT;");
  EXPECT_EQ(query_count(*connection, "SELECT COUNT(*) FROM Playlist"), 1);
}

}  // namespace
}  // namespace vaskel::library
