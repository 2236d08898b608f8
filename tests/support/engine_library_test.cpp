// The fixture builder itself: rows land where Engine DJ would put them, on
// the minimal subset and on the real schemas.
#include "support/engine_library.hpp"

#include <gtest/gtest.h>

#include "support/fixture_files.hpp"

namespace vaskel::testing {
namespace {

// Binds `owner` to the query's one placeholder and returns its column in row order. std::get
// throws when a value is not an integer, so a NULL link fails the test instead of passing for 0.
std::vector<std::int64_t> chain(SqliteFile& db, std::string_view sql, std::int64_t owner) {
  std::vector<std::int64_t> out;
  for (const SqlValue& v : db.column(sql, {owner})) out.push_back(std::get<std::int64_t>(v));
  return out;
}

// Both schemas go through this one body, which holds the minimal subset to the same links as the
// real schema.
void expect_linked_library(EngineSchema schema) {
  EngineLibrary library(schema);
  const auto t1 = library.add_track({.title = "One", .path = "Music/one.mp3"});
  const auto t2 = library.add_track({.title = "Two", .path = "Music/two.mp3"});
  const auto p1 = library.add_playlist("First");
  const auto p2 = library.add_playlist("Second");
  const auto child = library.add_playlist("Child", p1);
  // Track two goes in first, so an order taken from the track ids instead of the list given would
  // show up below.
  const auto entries = library.add_entries(p2, {t2, t1});

  SqliteFile& db = library.db();
  // Parent 0 selects the top level. By id the rows are p1, which links to p2, and p2, whose 0 ends
  // the chain; the child stays out because its parent is p1.
  EXPECT_EQ(chain(db, "SELECT nextListId FROM Playlist WHERE parentListId = ? ORDER BY id", 0),
            (std::vector<std::int64_t>{p2, 0}));
  // The child is alone below p1, so its own chain ends at once.
  EXPECT_EQ(chain(db, "SELECT nextListId FROM Playlist WHERE parentListId = ? ORDER BY id", p1),
            (std::vector<std::int64_t>{0}));
  // The links hold entry ids, not track ids: the first entry names the second, and the second ends
  // the list with 0.
  EXPECT_EQ(chain(db, "SELECT nextEntityId FROM PlaylistEntity WHERE listId = ? ORDER BY id", p2),
            (std::vector<std::int64_t>{entries[1], 0}));
  // A track added here names this same database and its own id as its origin.
  const auto [uuid, origin] = library.origin_of(t2);
  EXPECT_EQ(uuid, library.database_uuid());
  EXPECT_EQ(origin, t2);
  EXPECT_EQ(db.integer("SELECT trackId FROM PlaylistEntity WHERE id = ?", {entries[0]}), t2);
  EXPECT_EQ(db.text("PRAGMA quick_check"), "ok");
  EXPECT_GT(child, p2);
  // The folder is looked at only after the close, so the check covers what the library leaves on
  // disk.
  library.close();
  EXPECT_TRUE(std::filesystem::exists(library.main_database()));
  EXPECT_FALSE(std::filesystem::exists(library.database_folder() / "m.db-journal"));
}

TEST(EngineLibraryFixture, LinksChainsOnTheMinimalSubset) { expect_linked_library(EngineSchema::Minimal); }

TEST(EngineLibraryFixture, LinksChainsOnTheRealSchema) {
  expect_linked_library(EngineSchema::V3_0_2);
}

TEST(EngineLibraryFixture, RealSchemasReportTheirVersion) {
  for (const EngineSchema schema : {EngineSchema::V3_0_2, EngineSchema::V3_0_1, EngineSchema::V2_21_2}) {
    EngineLibrary library(schema);
    // Joins the three numbers with dots, so 3, 0 and 2 read as "3.0.2".
    const auto version = library.db().text(
        "SELECT schemaVersionMajor || '.' || schemaVersionMinor || '.' || schemaVersionPatch "
        "FROM Information");
    EXPECT_EQ(version, schema_version_text(schema));
  }
}

TEST(EngineLibraryFixture, SetsHotCuesOnEverySchema) {
  for (const EngineSchema schema : {EngineSchema::Minimal, EngineSchema::V3_0_2}) {
    EngineLibrary library(schema);
    const auto track = library.add_track({.title = "Cued"});
    library.set_quick_cues(track, {0, 0, 0, 1, 0x78});
    const auto blob = library.db().column("SELECT quickCues FROM PerformanceData WHERE trackId = ?",
                                          {track});
    // Stops the test here when there is no row, since blob[0] would then read past the end.
    ASSERT_EQ(blob.size(), 1u);
    EXPECT_EQ(std::get<Blob>(blob[0]).bytes.size(), 5u);
  }
}

// Damage planted with the triggers off stays as written; with them on
// again Engine DJ's own rules apply.
TEST(EngineLibraryFixture, PlantsDamageWithTheTriggersOff) {
  EngineLibrary library(EngineSchema::V3_0_2);
  const auto parent = library.add_playlist("Parent");
  const auto child = library.add_playlist("Child", parent);
  // Queries the database anew on each call, so it sees what a trigger wrote to the row.
  const auto persisted = [&](std::int64_t id) {
    return library.db().integer("SELECT isPersisted FROM Playlist WHERE id = ?", {id});
  };
  library.db().set_triggers_enabled(false);
  library.db().run("UPDATE Playlist SET isPersisted = 0 WHERE id = ?", {parent});
  EXPECT_EQ(persisted(child), 1);
  library.db().set_triggers_enabled(true);
  // The planted damage left the parent at 0. It goes back to 1 first, so that the next statement
  // is a real change from 1 to 0, which the child must follow.
  library.db().run("UPDATE Playlist SET isPersisted = 1 WHERE id = ?", {parent});
  library.db().run("UPDATE Playlist SET isPersisted = 0 WHERE id = ?", {parent});
  EXPECT_EQ(persisted(child), 0);
}

}  // namespace
}  // namespace vaskel::testing
