// Engine DJ 3.0.2's own definitions as the product carries them, and the
// verdict on a library whose schema differs from them where the writer
// depends on it.
#include "library/schema_deviation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "library/engine_schema.hpp"
#include "library/folded_sql.hpp"
#include "library/media_inspection.hpp"
#include "library/read_only.hpp"
#include "support/engine_library.hpp"
#include "support/hostile_schemas.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::library {
namespace {

using testing::EngineLibrary;
using testing::EngineSchema;

// Follows each warning about a deviation, so the cases below spell out just the part that names
// the object. The leading space separates the two sentences.
constexpr std::string_view kConsequence =
    " Editing is disabled; the library remains available for read-only browsing.";

// A 3.0.2 library with a few tracks and two playlists, one with entries.
EngineLibrary filled_library() {
  // The library is returned with its connection still open, so that a test can change the schema
  // before it calls close().
  EngineLibrary library(EngineSchema::V3_0_2);
  const std::int64_t a = library.add_track({.title = "One", .path = "../Music/one.mp3"});
  const std::int64_t b = library.add_track({.title = "Two", .path = "../Music/two.mp3"});
  const std::int64_t c = library.add_track({.title = "Three", .path = "../Music/three.mp3", .is_available = 0});
  // The three tracks go into "Set" in this order, while "Empty" stays without entries, so the
  // changes below meet a playlist of both kinds.
  library.add_entries(library.add_playlist("Set"), {a, b, c});
  library.add_playlist("Empty");
  return library;
}

// Compares the carried definitions with the fixture database in both directions where it matters.
// Each carried object must exist there with the same SQL, and for triggers the two sets of names
// must also be equal, so a trigger that the product forgot to carry fails as well.
TEST(EngineDefinitions, AreThoseOfEngine302sOwnEmptyDatabase) {
  EngineLibrary library(EngineSchema::V3_0_2);
  std::set<std::string> fixture_triggers;
  for (const testing::SqlValue& name : library.db().column("SELECT name FROM sqlite_master WHERE type = 'trigger'")) {
    fixture_triggers.insert(std::get<std::string>(name));
  }
  std::set<std::string> carried_triggers;
  // An ASSERT in a lambda returns from the lambda alone. A missing object is therefore reported,
  // and the loops below go on to the next one.
  const auto expect_carried_as_defined = [&](const EngineObject& object) {
    SCOPED_TRACE(std::string(object.name));
    const auto sql = library.db().text("SELECT sql FROM sqlite_master WHERE type = ? AND name = ?",
                                       {testing::sql_text(object.type), testing::sql_text(object.name)});
    ASSERT_TRUE(sql.has_value());
    // Folding is applied to the fixture's text but not to the carried one, so the carried
    // definitions must already be stored in folded form.
    EXPECT_EQ(folded_sql(*sql), object.sql);
  };
  for (const EngineObject& object : engine_3_0_2_objects()) {
    expect_carried_as_defined(object);
    if (object.type == "trigger") carried_triggers.insert(std::string(object.name));
  }
  // Every index of the tables the writer adds rows to that has a
  // definition of its own.
  EXPECT_EQ(library.db().integer("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND "
                                 "tbl_name IN ('Playlist', 'PlaylistEntity')"),
            static_cast<std::int64_t>(engine_3_0_2_indexes_of_written_tables().size()));
  // The count above leaves out the indexes that SQLite makes for itself, which have no SQL text.
  // With equal counts and each carried index found by type and name, neither side has one that the
  // other lacks.
  for (const EngineObject& object : engine_3_0_2_indexes_of_written_tables()) expect_carried_as_defined(object);
  EXPECT_EQ(carried_triggers, fixture_triggers);
  // Guards against both sets being wrong in the same way, for instance both empty, which the
  // comparison above would accept.
  EXPECT_EQ(carried_triggers.size(), 16u);
  // What the writer and Engine's triggers read or write, and Engine's other
  // table with an acting foreign key.
  for (const std::string_view table :
       {"Information", "Pack", "Track", "PerformanceData", "Playlist", "PlaylistEntity", "PreparelistEntity"}) {
    EXPECT_TRUE(std::any_of(engine_3_0_2_objects().begin(), engine_3_0_2_objects().end(),
                            [&](const EngineObject& object) { return object.type == "table" && object.name == table; }))
        << table;
  }
  // The fixture's connection is closed before the same file is opened read-only.
  library.close();
  auto connection = open_read_only(library.main_database());
  ASSERT_TRUE(connection.ok()) << connection.error().message;
  // An unchanged library must show no deviation. Without this, the warnings expected in the next
  // test could come from the comparison itself and not from the change.
  EXPECT_EQ(find_schema_deviation(*connection), std::nullopt);
}

// Each change made to a filled 3.0.2 library: the inspection withholds
// editing with the one warning that names the object, or allows what SQLite
// adds by itself and what the writer does not depend on.
TEST(EngineDefinitions, TheInspectionNamesTheFirstObjectThatIsNotEngines) {
  // Two cases share this text: the extra trigger is refused whether it sits on a table the writer
  // writes or on AlbumArt.
  const std::string extra = "m.db holds a trigger “h” that Engine DJ 3.0.2 does not define.";
  // The cases follow what a write could set off. An extra plain index on Track passes, but a
  // UNIQUE or partial one on the playlist tables is refused, as a new row might not fit it. A
  // foreign key counts by its action: CASCADE, SET NULL and SET DEFAULT change rows and are
  // refused, while RESTRICT and NO ACTION pass. With ON UPDATE RESTRICT ON DELETE SET DEFAULT, the
  // warning names just the delete action. Such a key on AlbumArt passes, because a write leaves
  // that table alone.
  const struct {
    const char* name;
    std::string change;
    // Without a value, the change must leave the library editable and free of warnings.
    std::optional<std::string> warning;
  } cases[] = {
      {"an extra trigger", "CREATE TRIGGER h AFTER INSERT ON Playlist BEGIN DELETE FROM PerformanceData; END",
       extra},
      {"an extra trigger on a table the writer does not write",
       "CREATE TRIGGER h AFTER DELETE ON AlbumArt BEGIN SELECT 1; END", extra},
      {"an Engine trigger missing", "DROP TRIGGER trigger_after_insert_isPersist",
       "m.db lacks Engine DJ 3.0.2's trigger “trigger_after_insert_isPersist”."},
      {"an Engine trigger changed",
       "DROP TRIGGER trigger_before_delete_PlaylistEntity; CREATE TRIGGER trigger_before_delete_PlaylistEntity "
       "BEFORE DELETE ON PlaylistEntity BEGIN DELETE FROM Track; END",
       "The trigger “trigger_before_delete_PlaylistEntity” of m.db differs from Engine DJ 3.0.2's own."},
      {"an Engine trigger written with other white space",
       "DROP TRIGGER trigger_after_insert_isPersist; CREATE TRIGGER trigger_after_insert_isPersist AFTER INSERT ON "
       "Playlist\n\tWHEN new.isPersisted = 1 BEGIN\n UPDATE Playlist SET isPersisted = 1\n  WHERE id IN (SELECT "
       "parentListId FROM PlaylistAllParent WHERE id=new.id); END",
       std::nullopt},
      {"a column added to Track", "ALTER TABLE Track ADD COLUMN mood TEXT",
       "The table “Track” of m.db differs from Engine DJ 3.0.2's own."},
      {"a column added to Playlist", "ALTER TABLE Playlist ADD COLUMN colour INTEGER",
       "The table “Playlist” of m.db differs from Engine DJ 3.0.2's own."},
      {"a view the triggers use changed",
       "DROP VIEW PlaylistAllParent; CREATE VIEW PlaylistAllParent AS SELECT id, id AS parentListId FROM Playlist",
       "The view “PlaylistAllParent” of m.db differs from Engine DJ 3.0.2's own."},
      {"a view the triggers use missing", "DROP VIEW PlaylistAllChildren",
       "m.db lacks Engine DJ 3.0.2's view “PlaylistAllChildren”."},
      {"SQLite's statistics", "ANALYZE", std::nullopt},
      {"an extra index", "CREATE INDEX by_path ON Track (path, title)", std::nullopt},
      {"an extra UNIQUE index on the entries", "CREATE UNIQUE INDEX extra_u ON PlaylistEntity (trackId)",
       "m.db holds an index “extra_u” on the table “PlaylistEntity” that Engine DJ 3.0.2 does not define: the rows "
       "a write adds there would have to fit it too."},
      {"an extra partial index on the playlists",
       "CREATE INDEX extra_p ON playlist (title) WHERE parentListId = 0",
       "m.db holds an index “extra_p” on the table “Playlist” that Engine DJ 3.0.2 does not define: the rows a "
       "write adds there would have to fit it too."},
      {"Engine's index on the entries made UNIQUE",
       "DROP INDEX index_PlaylistEntity_nextEntityId_listId; CREATE UNIQUE INDEX "
       "index_PlaylistEntity_nextEntityId_listId ON PlaylistEntity(nextEntityId, listId)",
       "The index “index_PlaylistEntity_nextEntityId_listId” of m.db differs from Engine DJ 3.0.2's own."},
      {"Engine's index on the entries dropped", "DROP INDEX index_PlaylistEntity_nextEntityId_listId",
       std::nullopt},
      {"a table Engine DJ does not have", "CREATE TABLE Notes (x); INSERT INTO Notes VALUES (1)", std::nullopt},
      {"a table whose foreign key acts on the playlists' links", std::string(testing::kNotesActingOnPlaylists),
       "m.db holds a table “Notes” that Engine DJ 3.0.2 does not define, whose foreign key on “Playlist” acts ON "
       "UPDATE SET NULL: a write would change its rows too."},
      {"a table whose foreign key acts on a deleted track",
       "CREATE TABLE Notes (a, t REFERENCES track (id) ON DELETE CASCADE)",
       "m.db holds a table “Notes” that Engine DJ 3.0.2 does not define, whose foreign key on “track” acts ON "
       "DELETE CASCADE: a write would change its rows too."},
      {"a table whose foreign key on the entries sets a default",
       "CREATE TABLE Notes (e REFERENCES PlaylistEntity (id) ON UPDATE RESTRICT ON DELETE SET DEFAULT)",
       "m.db holds a table “Notes” that Engine DJ 3.0.2 does not define, whose foreign key on “PlaylistEntity” acts "
       "ON DELETE SET DEFAULT: a write would change its rows too."},
      {"a table whose foreign key acts on the library's identity",
       "CREATE TABLE Notes (i REFERENCES Information (id) ON UPDATE CASCADE)",
       "m.db holds a table “Notes” that Engine DJ 3.0.2 does not define, whose foreign key on “Information” acts ON "
       "UPDATE CASCADE: a write would change its rows too."},
      {"Engine's PerformanceData rebuilt with such a key", std::string(testing::kPerformanceDataActingOnPlaylists),
       "The table “PerformanceData” of m.db differs from Engine DJ 3.0.2's own."},
      {"a column added to Pack", "ALTER TABLE Pack ADD COLUMN note TEXT",
       "The table “Pack” of m.db differs from Engine DJ 3.0.2's own."},
      {"foreign keys that only refuse",
       "CREATE TABLE Notes (parent, next, t REFERENCES Track (id) ON DELETE RESTRICT, FOREIGN KEY (parent, next) "
       "REFERENCES Playlist (parentListId, nextListId) ON UPDATE NO ACTION)",
       std::nullopt},
      {"a foreign key that acts on a table the write leaves alone",
       "CREATE TABLE Notes (a REFERENCES AlbumArt (id) ON DELETE CASCADE)", std::nullopt},
      {"a changed view the writer does not depend on",
       "DROP VIEW PlaylistPath; CREATE VIEW PlaylistPath AS SELECT id, title AS path, 1 AS position FROM Playlist",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, as the changes drop and replace objects that a later case relies
    // on.
    EngineLibrary library = filled_library();
    library.db().exec(c.change);
    library.close();
    // The verdict is tested through the whole inspection, from the library's root folder, and not
    // by calling the comparison directly.
    const auto inspection = inspect_engine_media(library.root());
    ASSERT_TRUE(inspection.ok()) << inspection.error().message;
    // Holds one warning or none. Since the whole list is compared, a second warning about the same
    // change would fail the case too.
    const std::vector<std::string> warnings =
        c.warning ? std::vector<std::string>{*c.warning + std::string(kConsequence)} : std::vector<std::string>{};
    EXPECT_EQ(inspection->warnings, warnings);
    EXPECT_EQ(inspection->editable, !c.warning);
    // A schema that differs is not a damaged database: the integrity result stays "ok" even where
    // editing is withheld.
    EXPECT_EQ(inspection->integrity, "ok");
  }
}

// Only the editable schema is compared: another version's own definitions
// are its own, and its one warning stays the version's.
TEST(EngineDefinitions, OtherVersionsKeepTheirSchemaWarningAlone) {
  // One version below 3 and one close to the editable schema. Both must be turned away by their
  // version alone.
  for (const EngineSchema schema : {EngineSchema::V2_21_2, EngineSchema::V3_0_1}) {
    SCOPED_TRACE(std::string(testing::schema_version_text(schema)));
    EngineLibrary library(schema);
    // The same kind of extra trigger earns a warning of its own in a 3.0.2 library. Here it must
    // leave no trace in the list.
    library.db().exec("CREATE TRIGGER h AFTER INSERT ON Playlist BEGIN SELECT 1; END");
    library.close();
    const auto inspection = inspect_engine_media(library.root());
    ASSERT_TRUE(inspection.ok()) << inspection.error().message;
    EXPECT_FALSE(inspection->editable);
    // Comparing the full list shows that the version's warning stands alone, with nothing added
    // about the trigger.
    EXPECT_EQ(inspection->warnings,
              (std::vector<std::string>{"This version edits only the tested Engine DJ schema 3.0.2. The library "
                                        "remains available for read-only browsing."}));
  }
}

}  // namespace
}  // namespace vaskel::library
