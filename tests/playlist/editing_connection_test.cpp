#include "playlist/editing_connection.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <type_traits>

#include "library/single_row.hpp"
#include "support/engine_library.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;

// The editing connection opens what is named for it, as the write location
// names the file in the held folder, never a plain path: a path names
// whatever stands there by the time it is opened.
template <class Name>
concept OpensForEditing = requires(const Name& name) { open_database_for_editing(name); };
static_assert(!std::is_convertible_v<fs::path, library::OpenedAs>);
static_assert(!OpensForEditing<fs::path>);
static_assert(!OpensForEditing<std::string>);
static_assert(!OpensForEditing<const char*>);
static_assert(OpensForEditing<library::OpenedAs>);

TEST(EditingConnection, NeverCreatesADatabase) {
  const testing::TempDir dir;
  const fs::path missing = dir.path() / "Database2" / "m.db";
  fs::create_directories(missing.parent_path());
  const auto opened = open_database_for_editing(library::OpenedAs(missing));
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
    const auto opened = open_database_for_editing(library::OpenedAs(c.path));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message, c.message);
  }
}

TEST(EditingConnection, SwitchesForeignKeysOnAndChangesNothingElse) {
  testing::EngineLibrary library(testing::EngineSchema::Minimal);
  library.close();
  const auto opened = open_database_for_editing(library::OpenedAs(library.main_database()));
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(library::query_integer(*opened, "PRAGMA foreign_keys").value(), 1);
  auto journal = library::Statement::prepare(*opened, "PRAGMA journal_mode");
  ASSERT_TRUE(journal.ok());
  EXPECT_EQ(library::query_row_text(*journal).value(), "delete");
  EXPECT_FALSE(opened->in_transaction());
}

// Its waits for a held database come out of the command's budget (not a
// timeout of its own, which SQLite's busy_timeout pragma would show).
TEST(EditingConnection, WaitsForAHeldDatabaseOutOfTheCommandsBudget) {
  testing::EngineLibrary library(testing::EngineSchema::Minimal);
  library.db().exec("BEGIN EXCLUSIVE");
  const library::BusyBudget budget(std::chrono::milliseconds(300), [](std::chrono::nanoseconds time) { return time; });
  const auto opened = open_database_for_editing(library::OpenedAs(library.main_database()), budget);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  const auto begun = library::execute(*opened, "BEGIN IMMEDIATE");
  ASSERT_FALSE(begun.ok());
  EXPECT_EQ(begun.error().message, "database is locked");
  EXPECT_EQ(budget.spent(), std::chrono::milliseconds(300));
  library.db().exec("ROLLBACK");
}

}  // namespace
}  // namespace vaskel::playlist
