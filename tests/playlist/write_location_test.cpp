// The folder held from the inspection on: a connection opened through it
// keeps its journal or log there, and the write confirms that, and that
// the library's path still names the held file, once it has changed the
// database.
#include "playlist/write_location.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/fill.hpp"
#include "library/connection.hpp"
#include "playlist/editing_connection.hpp"
#include "support/engine_library.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::EngineSchema;

// A library whose Database2 is a link to "Store A/Database2", with a copy
// of that folder at "Store B/Database2".
struct LinkedLibrary {
  explicit LinkedLibrary(bool wal) {
    if (wal) library.use_wal();
    library.close();
    fs::create_directories(checked.parent_path());
    fs::rename(link, checked);
    fs::create_directory_symlink(checked, link);
    fs::create_directories(other.parent_path());
    fs::copy(checked, other, fs::copy_options::recursive);
  }
  void point_link_at_the_copy() const {
    fs::remove(link);
    fs::create_directory_symlink(other, link);
  }

  EngineLibrary library{EngineSchema::V3_0_2};
  fs::path link = library.database_folder();
  fs::path checked = library.root() / "Store A" / "Database2";
  fs::path other = library.root() / "Store B" / "Database2";
};

// What confirm answers once `editing` has changed its database, inside
// its transaction, after `change`.
std::string confirmed_after_a_change(const WriteLocation& location, const library::Connection& editing,
                                     const std::function<void()>& change) {
  if (!library::execute(editing, "BEGIN IMMEDIATE") || !library::execute(editing, "CREATE TABLE probe(x)")) {
    return "cannot change the database: " + editing.last_error();
  }
  change();
  auto confirmed = location.confirm(editing);
  (void)library::execute(editing, "ROLLBACK");
  return confirmed ? "confirmed" : confirmed.error().message;
}

TEST(WriteLocation, ConfirmsOnlyAJournalOpenBesideTheHeldFileWhileThePathNamesIt) {
  const std::string changed(kDriveChangedMessage);
  const std::string side_file = "side file changed";  // kSideFileChangedMessage, naming the journal or log
  using Change = std::function<void(const LinkedLibrary&, const fs::path& side_file)>;
  const Change none = [](const LinkedLibrary&, const fs::path&) {};
  const struct {
    const char* name;
    bool by_path;  // the editing connection opened on the copy's path instead of through the held folder
    Change change;
    std::string answer;
  } cases[] = {
      {"through the held folder", false, none, "confirmed"},
      {"through the held folder, the path then pointed at the copy", false,
       [](const LinkedLibrary& linked, const fs::path&) { linked.point_link_at_the_copy(); }, changed},
      {"on the copy, a side file of that name left in the held folder", true, none, side_file},
      {"its journal or log deleted", false, [](const LinkedLibrary&, const fs::path& side) { fs::remove(side); },
       side_file},
      {"m.db renamed away",
       false, [](const LinkedLibrary& linked, const fs::path&) {
         fs::rename(linked.checked / "m.db", linked.checked / "m.db.moved");
       },
       std::string(kDatabaseGoneMessage)},
      {"a copy of m.db put in its place by rename", false,
       [](const LinkedLibrary& linked, const fs::path&) {
         fs::copy_file(linked.checked / "m.db", linked.checked / "m.db.copy");
         fs::rename(linked.checked / "m.db.copy", linked.checked / "m.db");
       },
       std::string(kDatabaseReplacedMessage)},
  };
  for (const bool wal : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (wal ? ", WAL" : ", rollback journal"));
      const LinkedLibrary linked(wal);
      const fs::path database = linked.library.main_database();
      const std::string side_name = wal ? "m.db-wal" : "m.db-journal";
      auto inspected = InspectedDatabaseFile::identify(database, library::identify_file(database));
      ASSERT_TRUE(inspected.ok()) << inspected.error().message;
      auto location = WriteLocation::open(database, *inspected);
      ASSERT_TRUE(location.ok()) << location.error().message;
      if (c.by_path) std::ofstream(linked.checked / side_name) << "not SQLite's";
      auto editing = c.by_path ? open_database_for_editing(library::OpenedAs(linked.other / "m.db"))
                               : open_database_for_editing(location->held_name());
      ASSERT_TRUE(editing.ok()) << editing.error().message;
      const std::string answer = confirmed_after_a_change(*location, *editing,
                                                          [&] { c.change(linked, linked.checked / side_name); });
      EXPECT_EQ(answer, c.answer == side_file ? fill_in(kSideFileChangedMessage, side_name) : c.answer);
    }
  }
}

// The folder's entry must be the inspected file when the location is taken.
TEST(WriteLocation, IsTakenOnlyWhereTheInspectedFileLies) {
  const LinkedLibrary linked(false);
  const fs::path database = linked.library.main_database();
  auto inspected = InspectedDatabaseFile::identify(database, library::identify_file(database));
  ASSERT_TRUE(inspected.ok()) << inspected.error().message;
  EXPECT_TRUE(WriteLocation::open(database, *inspected).ok());
  linked.point_link_at_the_copy();
  const auto elsewhere = WriteLocation::open(database, *inspected);
  ASSERT_FALSE(elsewhere.ok());
  EXPECT_EQ(elsewhere.error().message, kReplacedDatabaseMessage);
}

// m.db renamed away before the write's first change: SQLite will not open
// a rollback journal for a file gone from its name, and says so in words
// that read as a read-only library; the answer says what happened. (A WAL
// write goes on into its log, and confirm stops it.)
TEST(WriteLocation, AFileMovedFromItsNameBeforeTheFirstChangeIsToldSo) {
  const LinkedLibrary linked(false);
  const fs::path database = linked.library.main_database();
  auto inspected = InspectedDatabaseFile::identify(database, library::identify_file(database));
  ASSERT_TRUE(inspected.ok()) << inspected.error().message;
  auto location = WriteLocation::open(database, *inspected);
  ASSERT_TRUE(location.ok()) << location.error().message;
  auto editing = open_database_for_editing(location->held_name());
  ASSERT_TRUE(editing.ok()) << editing.error().message;
  ASSERT_TRUE(library::execute(*editing, "BEGIN IMMEDIATE").ok()) << editing->last_error();
  fs::rename(linked.checked / "m.db", linked.checked / "m.db.moved");
  const auto changed = library::execute(*editing, "CREATE TABLE probe(x)");
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error().message, fill_in(library::kMovedWhileWrittenMessage, "m.db"));
  (void)library::execute(*editing, "ROLLBACK");
}

}  // namespace
}  // namespace vaskel::playlist
