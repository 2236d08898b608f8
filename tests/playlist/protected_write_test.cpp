// The write itself: what it writes, how it fails inside its transaction
// (everything rolled back), and what it says when the committed result
// does not verify.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/file_system.hpp"
#include "platform/wall_clock.hpp"
#include "playlist/editing_connection.hpp"
#include "playlist/protected_transaction.hpp"
#include "playlist/protected_write.hpp"
#include "playlist/write_account.hpp"
#include "playlist/writer_bench.hpp"
#include "support/engine_library.hpp"
#include "support/forked_child.hpp"
#include "support/kept_track.hpp"
#include "support/playlist_writes.hpp"
#include "support/fixture_files.hpp"
#include "support/folder_files.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::EngineSchema;
using testing::SqliteFile;
using testing::WriterBench;


// `text` with each name replaced by its number.
std::string fill_in_names(std::string text, std::initializer_list<std::pair<std::string_view, std::int64_t>> names) {
  for (const auto& [name, value] : names) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
      text.replace(at, name.size(), std::to_string(value));
    }
  }
  return text;
}

std::vector<std::string> playlist_titles(const CreatePlaylistResult& result) {
  std::vector<std::string> titles;
  for (const matching::PreviewLine& line : result.added) titles.push_back(line.matched_track->title);
  return titles;
}

TEST(ProtectedWrite, WritesTheEntriesInPlanOrderWithTheEditTime) {
  WriterBench bench;
  const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
  ASSERT_TRUE(created.ok()) << created.error().message;
  EXPECT_EQ(playlist_titles(*created), (std::vector<std::string>{"One More Time", "Aerodynamic", "Porcelain"}));
  EXPECT_EQ(created->requested_count, testing::kPreviewListRows);  // the blank line makes no row
  auto& db = bench.library().db();
  EXPECT_EQ(db.text("SELECT lastEditTime FROM Playlist WHERE id = ?", {created->playlist_id}),
            "2025-03-07 21:05:09");
  EXPECT_EQ(db.integer("SELECT nextListId FROM Playlist WHERE id = ?", {bench.peak()}), created->playlist_id);
  std::vector<std::string> titles;
  for (const testing::SqlValue& title : db.column(
      "WITH RECURSIVE walk(id, n) AS (SELECT id, nextEntityId FROM PlaylistEntity WHERE listId = ?1 AND id NOT IN "
      "(SELECT nextEntityId FROM PlaylistEntity WHERE listId = ?1) UNION ALL SELECT e.id, e.nextEntityId FROM "
      "PlaylistEntity e JOIN walk ON e.id = walk.n) SELECT t.title FROM walk JOIN PlaylistEntity e ON e.id = walk.id "
      "JOIN Track t ON t.originTrackId = e.trackId AND t.originDatabaseUuid = e.databaseUuid",
      {created->playlist_id})) {
    titles.push_back(std::get<std::string>(title));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"One More Time", "Aerodynamic", "Porcelain"}));
  EXPECT_EQ(db.integer("SELECT COUNT(*) FROM PlaylistEntity WHERE listId = ? AND membershipReference = 0",
                       {created->playlist_id}),
            3);
  bench.library().close();
}

TEST(ProtectedWrite, CommitsAnEmptyPlaylistWhenNoLineGivesAnEntry) {
  WriterBench bench;
  const fs::path list = bench.library().write_file("lists/nothing.txt", "Nobody - Nothing\n\n???\n");
  auto request = bench.request("Empty");
  request.txt_path = list.string();
  const auto created = bench.create(request);
  ASSERT_TRUE(created.ok()) << created.error().message;
  EXPECT_EQ(created->added_count, 0u);
  EXPECT_EQ(created->not_added_count, 2u);
  EXPECT_EQ(created->requested_count, 2u);
  EXPECT_EQ(bench.library().db().integer("SELECT COUNT(*) FROM PlaylistEntity WHERE listId = ?",
                                         {created->playlist_id}),
            0);
  bench.library().close();
}

// SQLite's NOCASE folds ASCII letters only; playlists below another one
// never reserve a top-level name.
TEST(ProtectedWrite, ReservesANameOnlyAmongTopLevelPlaylistsAndOnlyInAsciiCase) {
  WriterBench bench;
  bench.library().add_playlist("ÉTÉ");
  bench.library().close();
  for (const char* name : {"Opening", "été"}) {
    SCOPED_TRACE(name);
    const auto created = bench.create(bench.request(name));
    ASSERT_TRUE(created.ok()) << created.error().message;
    EXPECT_EQ(created->playlist_name, name);
  }
}

// Each track is checked once more inside the transaction; the library is
// changed while the backup runs, after the preview saw it.
TEST(ProtectedWrite, RefusesATrackThatChangedSinceThePreview) {
  const std::string audio = "Audio file is no longer available: ../Music/aero.mp3. No changes were committed.";
  const struct {
    const char* name;
    const char* change;
    std::string message;
  } cases[] = {
      {"row gone", "DELETE FROM Track WHERE title = 'Aerodynamic'",
       "The selected Engine track is no longer available. Review the import again."},
      {"unavailable", "UPDATE Track SET isAvailable = 0 WHERE title = 'Aerodynamic'", audio},
      {"now streaming", "UPDATE Track SET streamingSource = 'tidal' WHERE title = 'Aerodynamic'", audio},
      {"a streaming address", "UPDATE Track SET uri = 'spotify:track:1' WHERE title = 'Aerodynamic'", audio},
      {"another path text", "UPDATE Track SET path = '../Music/./aero.mp3' WHERE title = 'Aerodynamic'", audio},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriterBench bench;
    auto request = bench.request("Friday", {bench.aerodynamic_pick()});
    request.backup_destination = bench.backups().string();
    std::string before;
    bench.change_during_backup([&] {
      bench.library().db().exec(c.change);
      bench.library().close();
      before = bench.dump();
    });
    const auto created = bench.create(request);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().message, c.message);
    EXPECT_EQ(bench.dump(), before);
  }
}

// A failure half-way through the entries takes the playlist and the
// entries already written back with it.
TEST(ProtectedWrite, RollsBackWhenAnEntryInsertFails) {
  WriterBench bench;
  bench.run_on_editing_connection(
      "CREATE TEMP TRIGGER refuse_third_entry BEFORE INSERT ON PlaylistEntity "
      "WHEN (SELECT COUNT(*) FROM PlaylistEntity WHERE listId = NEW.listId) = 2 "
      "BEGIN SELECT RAISE(ABORT, 'third entry refused'); END");
  const std::string before = bench.dump();
  const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().message, "Cannot add “Porcelain” to the playlist: third entry refused");
  EXPECT_EQ(bench.dump(), before);
  EXPECT_EQ(testing::quick_check(bench.library().main_database()), "ok");
  EXPECT_FALSE(fs::exists(bench.library().database_file("m.db-journal")));
}

// The gates' facts about the database are read again inside the
// transaction, on the file being written and under its lock: a library
// changed in place after the gates, just before the write (as Engine DJ
// migrating it, or damaging its tree, would), is refused with the gates'
// own words.
TEST(ProtectedWrite, ChecksTheSchemaAndTheTreeAgainUnderTheWriteLock) {
  const std::string changed = "The m.db file changed after the library was checked: ";
  const std::string inconsistent =
      "The playlist tree or track-order chains contain logical inconsistencies. Editing is disabled.";
  const std::string unchanged = " No changes were committed.";
  const struct {
    const char* name;
    std::function<void(testing::EngineLibrary&)> change;
    std::string message;
  } cases[] = {
      {"another schema version",
       [](testing::EngineLibrary& l) { l.db().exec("UPDATE Information SET schemaVersionPatch = 3"); },
       changed + "Playlist editing is enabled only for the tested Engine schema 3.0.2. This media reports 3.0.3." +
           unchanged},
      {"a playlist made its own parent",
       [](testing::EngineLibrary& l) {
         l.db().set_triggers_enabled(false);
         l.db().exec("UPDATE Playlist SET parentListId = id WHERE title = 'Opening'");
       },
       changed + inconsistent + " A playlist is its own ancestor: its parent playlists form a cycle." + unchanged},
      {"a parent chain 100,000 deep",
       [](testing::EngineLibrary& l) { l.add_playlist_chain(0, 100'000); },
       changed + inconsistent + " Playlists are nested more than 64 levels deep." + unchanged},
      {"a broken entry chain",
       [](testing::EngineLibrary& l) { l.db().exec("UPDATE PlaylistEntity SET nextEntityId = 77"); },
       changed + inconsistent + unchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriterBench bench;
    std::string before;
    bench.change_before_editing([&] {
      c.change(bench.library());
      bench.library().close();
      before = bench.dump();
    });
    const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().message, c.message);
    EXPECT_EQ(bench.dump(), before);
    EXPECT_FALSE(fs::exists(bench.library().database_file("m.db-journal")));
  }
}

// A statement that runs past the write's time budget (here a trigger that
// never ends, standing for Engine DJ's own on a tree it cannot finish) is
// interrupted, and everything the transaction did is rolled back.
TEST(ProtectedWrite, InterruptsAndRollsBackAWriteThatRunsPastItsBudget) {
  WriterBench bench;
  bench.run_on_editing_connection(
      "CREATE TEMP VIEW Forever AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n;"
      "CREATE TEMP TRIGGER endless AFTER INSERT ON PlaylistEntity BEGIN SELECT COUNT(*) FROM Forever; END;");
  bench.set_write_budget(std::chrono::milliseconds(200));
  const std::string before = bench.dump();
  const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().message,
            "The Engine DJ library could not be written in time. No changes were committed.");
  EXPECT_EQ(bench.dump(), before);
  EXPECT_FALSE(fs::exists(bench.library().database_file("m.db-journal")));
  EXPECT_EQ(testing::quick_check(bench.library().main_database()), "ok");

  // The limit was the write's alone: without the endless trigger the
  // same library takes the playlist.
  bench.run_on_editing_connection("");
  bench.set_write_budget(kWriteBudget);
  const auto retried = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
  ASSERT_TRUE(retried.ok()) << retried.error().message;
}

// Another program holding m.db: a writer keeps the transaction from
// starting, a reader keeps it from committing. Both wait out the busy
// timeout (shortened here), then everything is rolled back, and the write
// goes through once the other program lets go.
TEST(ProtectedWrite, RollsBackWhenAnotherConnectionHoldsTheDatabasePastTheBusyTimeout) {
  const struct {
    const char* name;
    const char* hold;
    std::string message;
  } cases[] = {
      {"a write transaction", "BEGIN IMMEDIATE", std::string(kHeldByWriterMessage)},
      {"a read transaction", "BEGIN; SELECT COUNT(*) FROM Playlist;", std::string(kHeldByReaderMessage)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriterBench bench;
    bench.set_busy_timeout(std::chrono::milliseconds(300));
    const std::string before = bench.dump();
    {
      SqliteFile other(bench.library().main_database());
      other.exec(c.hold);
      const auto started = std::chrono::steady_clock::now();
      const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
      ASSERT_FALSE(created.ok());
      EXPECT_EQ(created.error().message, c.message);
      EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
      other.exec("ROLLBACK");
    }
    EXPECT_EQ(bench.dump(), before);
    EXPECT_EQ(testing::quick_check(bench.library().main_database()), "ok");
    const auto retried = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
    ASSERT_TRUE(retried.ok()) << retried.error().message;
  }
}

// The drive pulled or the folder moved after the one read-write
// connection opened: the open file still answers, but the write must not
// go on into a library that is no longer where the user chose it.
TEST(ProtectedWrite, RefusesWhenTheLibraryFolderGoesAfterTheConnectionOpened) {
  testing::EngineLibrary library(EngineSchema::V3_0_2);
  library.write_file("Music/aero.mp3", "not really audio");
  const std::int64_t id = library.add_track({.title = "Aerodynamic", .path = "../Music/aero.mp3"});
  const auto [uuid, origin_track_id] = library.origin_of(id);
  library::CatalogTrack track;
  track.database_uuid = uuid;
  track.origin_track_id = origin_track_id;
  track.title = "Aerodynamic";
  track.path = "../Music/aero.mp3";
  std::vector<PlannedEntry> entries;
  entries.push_back({testing::kept_track(track), {}});
  library.close();
  const std::string before = testing::dump_playlist_tables(library.main_database());
  platform::SystemFileSystem files;
  platform::FixedWallClock clock{testing::kWriteTime};

  auto inspected = InspectedDatabaseFile::identify(library.main_database(), library::identify_file(library.main_database()));
  ASSERT_TRUE(inspected.ok()) << inspected.error().message;
  auto location = WriteLocation::open(library.main_database(), *inspected);
  ASSERT_TRUE(location.ok()) << location.error().message;
  auto editing = open_database_for_editing(location->held_name());
  ASSERT_TRUE(editing.ok()) << editing.error().message;
  const fs::path moved = library.root() / "Engine Library (moved)";
  fs::rename(library.library_folder(), moved);
  const auto written = write_planned_playlist(
      std::move(editing).value(),
      {library.main_database(), *inspected, *location, library.root(), "Friday", entries, std::nullopt},
      {{files, clock, "1.5.4"}});
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().message, "Engine library disappeared.");

  fs::rename(moved, library.library_folder());
  EXPECT_EQ(testing::dump_playlist_tables(library.main_database()), before);
  EXPECT_FALSE(fs::exists(library.database_file("m.db-journal")));
  EXPECT_EQ(testing::quick_check(library.main_database()), "ok");
}

// A view that never ends where a table of the library should be: refused
// at once, whether it was there at the gates or put there just before the
// write, and the write never runs it.
TEST(ProtectedWrite, AViewInPlaceOfATableIsRefusedWithoutRunningIt) {
  const std::string table_to_view =
      "PRAGMA legacy_alter_table=ON; ALTER TABLE Track RENAME TO T0; CREATE VIEW Track AS WITH RECURSIVE "
      "r(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM r) SELECT T0.* FROM T0, r;";
  for (const bool at_the_gates : {true, false}) {
    SCOPED_TRACE(at_the_gates ? "at the gates" : "just before the write");
    WriterBench bench;
    if (at_the_gates) {
      bench.library().db().exec(table_to_view);
      bench.library().close();
    } else {
      bench.change_before_editing([&] { testing::SqliteFile(bench.library().main_database()).exec(table_to_view); });
    }
    const auto answer = testing::run_bounded([&] {
      const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
      return created.ok() ? std::string("success") : created.error().message;
    });
    ASSERT_TRUE(answer.has_value()) << "the write did not end";
    EXPECT_EQ(*answer, at_the_gates ? "Cannot open m.db in read-only mode: Track is a view where an Engine DJ "
                                      "library has a table."
                                    : "The m.db file changed after the library was checked: Track is a view where "
                                      "an Engine DJ library has a table. No changes were committed.");
  }
}

// A trigger of the library's own that changes other data while the new
// playlist is written, or what it writes: every check of the new playlist
// would pass. At the inspection it withholds editing, put there just
// before the write it is found again inside the transaction, and one that
// the gates cannot see (a temporary trigger on the editing connection)
// changes rows that the write does not account for. m.db is left byte for
// byte as it was.
TEST(ProtectedWrite, RefusesTriggersThatAreNotEnginesWhereverTheyStand) {
  const struct {
    const char* name;
    std::string body;  // after "CREATE [TEMP] TRIGGER h "; {a}, {b}, {c} are the entries of "Set", {set} its id
  } cases[] = {
      {"other playlists' entries name no track",
       "AFTER INSERT ON Playlist BEGIN UPDATE PlaylistEntity SET databaseUuid = 'gone' WHERE listId <> NEW.id; END"},
      {"every track's path rewritten", "AFTER INSERT ON Playlist BEGIN UPDATE Track SET path = 'moved/' || path; END"},
      {"the cue points and beat grids deleted", "AFTER INSERT ON Playlist BEGIN DELETE FROM PerformanceData; END"},
      {"other playlists renamed",
       "AFTER INSERT ON Playlist BEGIN UPDATE Playlist SET title = 'x' || title WHERE id <> NEW.id; END"},
      {"the new entries pointed at no track",
       "AFTER INSERT ON PlaylistEntity BEGIN UPDATE PlaylistEntity SET trackId = trackId + 100000 "
       "WHERE id = NEW.id; END"},
      {"the new playlist renamed",
       "AFTER INSERT ON Playlist BEGIN UPDATE Playlist SET title = 'Not what you typed' WHERE id = NEW.id; END"},
      {"the library's identity changed",
       "AFTER INSERT ON Playlist BEGIN UPDATE Information SET uuid = '00000000-0000-0000-0000-000000000000'; END"},
      {"another track's title", "AFTER INSERT ON Playlist BEGIN UPDATE Track SET title = 't' WHERE title = 'Porcelain'; END"},
      {"another track's artist", "AFTER INSERT ON Playlist BEGIN UPDATE Track SET artist = 'a' WHERE id = {track}; END"},
      {"another track made unavailable",
       "AFTER INSERT ON Playlist BEGIN UPDATE Track SET isAvailable = 0 WHERE id = {track}; END"},
      {"another playlist's edit time",
       "AFTER INSERT ON Playlist BEGIN UPDATE Playlist SET lastEditTime = '2000-01-01 00:00:00' "
       "WHERE id = {set}; END"},
      {"every cue and beat blob cleared",
       "AFTER INSERT ON Playlist BEGIN UPDATE PerformanceData SET quickCues = NULL, beatData = NULL; END"},
      {"the smart lists deleted", "AFTER INSERT ON Playlist BEGIN DELETE FROM Smartlist; END"},
      {"the prepare list deleted", "AFTER INSERT ON Playlist BEGIN DELETE FROM PreparelistEntity; END"},
      {"another playlist's order 1-2-3 made 1-3-2",
       "AFTER INSERT ON Playlist BEGIN UPDATE PlaylistEntity SET nextEntityId = CASE id WHEN {a} THEN {c} "
       "WHEN {c} THEN {b} ELSE 0 END WHERE id IN ({a}, {b}, {c}); END"},
      {"two entries swapped between playlists",
       "AFTER INSERT ON Playlist BEGIN UPDATE PlaylistEntity SET listId = CASE listId WHEN {set} THEN {peak} "
       "ELSE {set} END, nextEntityId = 0 WHERE id IN ({c}, {peak_entry}); END"},
      {"a table the product does not know emptied", "AFTER INSERT ON Playlist BEGIN DELETE FROM Notes; END"},
      {"other playlists' entries deleted",
       "AFTER INSERT ON Playlist BEGIN DELETE FROM PlaylistEntity WHERE listId <> NEW.id; END"},
      {"another playlist moved",
       "AFTER INSERT ON PlaylistEntity BEGIN UPDATE Playlist SET parentListId = {peak} WHERE title = 'Opening'; END"},
      {"a track deleted", "AFTER INSERT ON PlaylistEntity BEGIN DELETE FROM Track WHERE id = {track}; END"},
  };
  enum class Where { AtTheInspection, JustBeforeTheWrite, OnTheEditingConnection };
  for (const auto& c : cases) {
    for (const Where where : {Where::AtTheInspection, Where::JustBeforeTheWrite, Where::OnTheEditingConnection}) {
      SCOPED_TRACE(std::string(c.name) + (where == Where::AtTheInspection      ? ", at the inspection"
                                          : where == Where::JustBeforeTheWrite ? ", just before the write"
                                                                               : ", on the editing connection"));
      WriterBench bench;
      testing::EngineLibrary& library = bench.library();
      const std::int64_t set = library.add_playlist("Set");
      const auto& fixture = bench.fixture();
      const std::vector<std::int64_t> entries =
          library.add_entries(set, {fixture.one_more_time, fixture.porcelain_a, fixture.aerodynamic});
      const std::int64_t peak_entry =
          library.db().integer("SELECT id FROM PlaylistEntity WHERE listId = ?", {bench.peak()}).value();
      library.db().exec(
          "INSERT INTO Smartlist (listUuid, title) VALUES ('5ea1', 'Smart');"
          "INSERT INTO PreparelistEntity (trackId, trackNumber) VALUES (1, 1);"
          "CREATE TABLE Notes (x); INSERT INTO Notes VALUES ('kept');"
          "UPDATE PerformanceData SET quickCues = X'00000000', beatData = X'00000000'");
      const std::string body = fill_in_names(c.body, {{"{a}", entries[0]},
                                                      {"{b}", entries[1]},
                                                      {"{c}", entries[2]},
                                                      {"{set}", set},
                                                      {"{peak}", bench.peak()},
                                                      {"{peak_entry}", peak_entry},
                                                      {"{track}", fixture.porcelain_b}});
      const std::string warning =
          "m.db holds a trigger “h” that Engine DJ 3.0.2 does not define. Editing is disabled; the library remains "
          "available for read-only browsing.";
      std::string expected;
      std::string before;
      switch (where) {
        case Where::AtTheInspection:
          library.db().exec("CREATE TRIGGER h " + body);
          expected = warning;
          break;
        case Where::JustBeforeTheWrite:
          bench.change_before_editing([&] {
            testing::SqliteFile(library.main_database()).exec("CREATE TRIGGER h " + body);
            before = testing::read_file_bytes(library.main_database());
          });
          expected = "The m.db file changed after the library was checked: " + warning + " No changes were committed.";
          break;
        case Where::OnTheEditingConnection:
          bench.run_on_editing_connection("CREATE TEMP TRIGGER h " + body);
          expected = std::string(kUnaccountedChangeMessage);
          break;
      }
      library.close();
      if (before.empty()) before = testing::read_file_bytes(library.main_database());
      const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
      ASSERT_FALSE(created.ok());
      EXPECT_EQ(created.error().message, expected);
      EXPECT_EQ(testing::read_file_bytes(library.main_database()), before);
      EXPECT_FALSE(fs::exists(library.database_file("m.db-journal")));
    }
  }
}

// Another program changing the library right after the commit, before the
// check that reads it again: the playlist stays, and the answer says what
// to do.
TEST(ProtectedWrite, ReportsAFinalVerificationFailureWithThePlaylistInPlace) {
  const struct {
    const char* name;
    const char* change;
    std::int64_t entries_left = 3;
  } cases[] = {
      {"its link pointed past it", "UPDATE Playlist SET nextListId = id + 1000 WHERE title = 'Friday'"},
      {"its export flag cleared", "UPDATE Playlist SET isExplicitlyExported = 0 WHERE title = 'Friday'"},
      {"renamed", "UPDATE Playlist SET title = 'Saturday' WHERE title = 'Friday'"},
      {"an entry removed", "DELETE FROM PlaylistEntity WHERE id = (SELECT MAX(id) FROM PlaylistEntity)", 2},
      {"an entry given another track",
       "UPDATE PlaylistEntity SET trackId = trackId + 1000 WHERE id = (SELECT MAX(id) FROM PlaylistEntity)"},
      // The last two entries swapped in the chain: the same rows, out of order.
      {"its entries relinked out of order",
       "UPDATE PlaylistEntity SET nextEntityId = (SELECT MAX(id) FROM PlaylistEntity) WHERE nextEntityId = "
       "(SELECT MAX(id) - 1 FROM PlaylistEntity); "
       "UPDATE PlaylistEntity SET nextEntityId = 0 WHERE id = (SELECT MAX(id) - 1 FROM PlaylistEntity); "
       "UPDATE PlaylistEntity SET nextEntityId = (SELECT MAX(id) - 1 FROM PlaylistEntity) WHERE id = "
       "(SELECT MAX(id) FROM PlaylistEntity)"},
      // An older playlist behind it: no append of a program made after it.
      {"moved ahead of an older playlist",
       "UPDATE Playlist SET nextListId = -7 WHERE title = 'Friday'; "
       "UPDATE Playlist SET nextListId = 0 WHERE title = 'Peak'; "
       "UPDATE Playlist SET nextListId = (SELECT id FROM Playlist WHERE title = 'Friday') WHERE title = 'Warm Up'; "
       "UPDATE Playlist SET nextListId = (SELECT id FROM Playlist WHERE title = 'Peak') WHERE title = 'Friday'"},
  };
  for (const auto& c : cases) {
    for (const bool with_backup : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (with_backup ? ", with a backup" : ", without a backup"));
      WriterBench bench;
      bench.change_after_commit([&] { SqliteFile(bench.library().main_database()).exec(c.change); });
      auto request = bench.request("Friday", {bench.aerodynamic_pick()});
      if (with_backup) request.backup_destination = bench.backups().string();
      const auto created = bench.create(request);
      ASSERT_FALSE(created.ok());
      std::string advice = " No backup was created; do not use the edited database.";
      if (with_backup) {
        const fs::path runs = bench.backups() / "EngineDJ_Backups";
        ASSERT_TRUE(fs::exists(runs));
        advice = " Keep the backup at " + fs::directory_iterator(runs)->path().string() + ".";
      }
      EXPECT_EQ(created.error().message, "The write completed, but final verification failed." + advice);
      EXPECT_EQ(bench.library().db().integer(
                    "SELECT COUNT(*) FROM PlaylistEntity WHERE listId = (SELECT MAX(id) FROM Playlist)"),
                c.entries_left);
      bench.library().close();
      EXPECT_EQ(testing::quick_check(bench.library().main_database()), "ok");
    }
  }
}

// The backup the command makes before its write, when asked: reported in
// the answer, its copy of m.db without the new playlist.
TEST(ProtectedWrite, MakesTheAskedBackupBeforeTheWrite) {
  WriterBench bench;
  auto request = bench.request("Friday", {bench.aerodynamic_pick()});
  request.backup_destination = bench.backups().string();
  const std::string before = bench.dump();
  const auto created = bench.create(request);
  ASSERT_TRUE(created.ok()) << created.error().message;
  ASSERT_TRUE(created->backup.has_value());
  const fs::path run = bench.backups() / "EngineDJ_Backups" / "drive_2025-03-07_21-05-09";
  EXPECT_EQ(created->backup->destination, run.string());
  EXPECT_EQ(created->backup->database_integrity, "ok (1 databases)");
  EXPECT_EQ(testing::dump_playlist_tables(run / "Engine Library" / "Database2" / "m.db"), before);
  const OrderedJson json = OrderedJson::parse(creation_report_json(*created));
  EXPECT_EQ(json["backup"]["destination"], run.string());
}

}  // namespace
}  // namespace vaskel::playlist
