#include "playlist/editing_connection.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library/single_row.hpp"
#include "support/engine_library.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;

TEST(EditingConnection, NeverCreatesADatabase) {
  const testing::TempDir dir;
  const fs::path missing = dir.path() / "Database2" / "m.db";
  fs::create_directories(missing.parent_path());
  const auto opened = open_database_for_editing(missing);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message, "Cannot open m.db for editing: unable to open database file");
  EXPECT_TRUE(fs::is_empty(missing.parent_path()));
}

// The path is refused before SQLite sees it, as every reader refuses it.
TEST(EditingConnection, RefusesAPathThatIsNoValidText) {
  const struct {
    const char* name;
    fs::path path;
    std::string message;
  } cases[] = {
      {"not UTF-8", "/tmp/m\xFF.db", "Cannot open m.db for editing: Invalid path: /tmp/m\xEF\xBF\xBD.db"},
      {"a NUL", std::string("/tmp/a\0b/m.db", 13),
       "Cannot open m.db for editing: Invalid path: " + std::string("/tmp/a\0b/m.db", 13)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto opened = open_database_for_editing(c.path);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message, c.message);
  }
}

TEST(EditingConnection, SwitchesForeignKeysOnAndChangesNothingElse) {
  testing::EngineLibrary library(testing::EngineSchema::Minimal);
  library.close();
  const auto opened = open_database_for_editing(library.main_database());
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(library::query_integer(*opened, "PRAGMA foreign_keys").value(), 1);
  EXPECT_EQ(library::query_integer(*opened, "PRAGMA busy_timeout").value(), 5000);
  auto journal = library::Statement::prepare(*opened, "PRAGMA journal_mode");
  ASSERT_TRUE(journal.ok());
  EXPECT_EQ(library::query_row_text(*journal).value(), "delete");
  EXPECT_FALSE(opened->in_transaction());
}

}  // namespace
}  // namespace vaskel::playlist
