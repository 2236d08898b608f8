/*
 * Checks open_read_only, and the queries run on the connection it gives, against databases built
 * for each case. The usual path is to build a library, close the fixture's own connection,
 * snapshot the folder, open read-only, query, and compare with the snapshot. That order matters: a
 * snapshot taken before the writer is closed could differ for reasons that have nothing to do with
 * the read-only open. Errors are compared as whole messages, so a change of wording in the library
 * shows up here. Work that might never return runs inside run_bounded or count_fifo_readers.
 */
#include "library/read_only.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>

#include "library/single_row.hpp"
#include "support/engine_library.hpp"
#include "support/fifo_readers.hpp"
#include "support/folder_files.hpp"
#include "support/forked_child.hpp"
#include "support/fixture_files.hpp"
#include "support/sqlite_file.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::EngineLibrary;
using testing::EngineSchema;
using testing::SqliteFile;
using testing::TempDir;

// The message has three parts: the file name alone, SQLite's reason, and the full path. Both file
// checks after it matter because SQLite's default open mode creates a missing database.
TEST(OpenReadOnly, AMissingFileIsAnErrorAndStaysMissing) {
  TempDir temp;
  const fs::path path = temp.path() / "m.db";
  const auto connection = open_read_only(path);
  ASSERT_FALSE(connection.ok());
  EXPECT_EQ(connection.error().message,
            "Cannot open m.db in read-only mode: unable to open database file: " + path.string());
  EXPECT_FALSE(fs::exists(path));
  // This is wider than the check above: a journal or other side file left by the failed open would
  // fail it too.
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(OpenReadOnly, PathsThatLookLikeUrisAreFileNames) {
  // The program's main turns URI names off; with them on, these names
  // would create or reinterpret files.
  TempDir temp;
  // The names cover a scheme with a query, a query alone, and a scheme alone. All three are legal
  // POSIX file names.
  for (const std::string name : {"file:x.db?mode=rwc", "x.db?mode=rwc", "file:m.db"}) {
    SCOPED_TRACE(name);
    const auto missing = open_read_only(temp.path() / name);
    ASSERT_FALSE(missing.ok());
    // An empty folder rules out a file under a shortened name as well, such as x.db made from
    // "x.db?mode=rwc".
    EXPECT_TRUE(fs::is_empty(temp.path()));
    { SqliteFile made(temp.path() / name); made.exec("CREATE TABLE t (x); INSERT INTO t VALUES (7);"); }
    // The block above ends the writing SqliteFile before this open, so the two do not overlap.
    // Reading back the 7 shows that the file of exactly this name was opened.
    const auto opened = open_read_only(temp.path() / name);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(query_count(*opened, "SELECT x FROM t"), 7);
    // The next name's check for an empty folder would fail if this file stayed.
    fs::remove(temp.path() / name);
  }
}

// A path that is not valid text is refused with "Invalid path" and not as a missing file. The byte
// 0xFF, which UTF-8 does not allow, appears in the message as the replacement character U+FFFD (EF
// BF BD), once in the file name and once in the path.
TEST(OpenReadOnly, RefusesPathsThatAreNotText) {
  struct Case {
    std::string name;
    // Kept as a std::string, and not as a C string, so that the NUL of the second case survives on
    // its way into fs::path.
    std::string path;
    std::string message;
  };
  // The length 13 counts six characters before the NUL, the NUL itself and six after it. Without
  // the length the string would stop at "/tmp/a". The expected message keeps the NUL as it is.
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

// SQLite does not read a file's content while opening it, so the header is found wrong when a
// statement is first prepared. Callers must therefore not take a successful open as proof that the
// file is a database.
TEST(OpenReadOnly, ANonDatabaseOpensAndFailsAtTheFirstStatement) {
  TempDir temp;
  const fs::path path = temp.path() / "m.db";
  // The stream is a temporary that ends with this statement, so the text is flushed and the file
  // closed before the open below.
  std::ofstream(path) << "these are my notes, not a database\n";
  const auto connection = open_read_only(path);
  ASSERT_TRUE(connection.ok());
  const auto statement = Statement::prepare(*connection, "PRAGMA quick_check");
  ASSERT_FALSE(statement.ok());
  EXPECT_EQ(statement.error().message, "file is not a database");
}

TEST(OpenReadOnly, NeverWritesAndRelativePathsOpenFromTheWorkingFolder) {
  EngineLibrary library(EngineSchema::V3_0_2);
  library.add_track({.title = "One"});
  // Closing first keeps the fixture's connection from touching the files after the snapshot.
  library.close();
  const auto before = testing::snapshot_folder(library.root());

  const fs::path previous = fs::current_path();
  // The working folder belongs to the whole process. It is put back before the first ASSERT, since
  // a failing ASSERT returns from the test and would leave later tests in this folder. The queries
  // below then also show that the open connection no longer needs the folder it was opened from.
  fs::current_path(library.database_folder());
  auto connection = open_read_only(fs::path("m.db"));
  fs::current_path(previous);
  ASSERT_TRUE(connection.ok()) << connection.error().message;
  EXPECT_EQ(query_count(*connection, "SELECT COUNT(*) FROM Track"), 1);
  // SQLite answers 1 for a read-only database, 0 for a writable one and -1 for an unknown name, so
  // comparing with 1 also rules out a wrong schema name.
  EXPECT_EQ(sqlite3_db_readonly(connection->handle(), "main"), 1);
  {
    // Preparing the INSERT succeeds, because SQLite refuses the write when the statement runs. The
    // block ends the statement before the count below.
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
  // An exclusive transaction on a rollback-journal database keeps readers out as well as writers.
  // The inserted row stays uncommitted until the COMMIT below.
  library.db().exec("BEGIN EXCLUSIVE; INSERT INTO Playlist (title) VALUES ('held');");
  // The wait may fall on the open's own look at the schema.
  const auto started = std::chrono::steady_clock::now();
  auto connection = open_read_only(library.main_database(), 100ms);
  // The open succeeds although the lock keeps the schema from being read. The lock is reported by
  // the query that follows.
  ASSERT_TRUE(connection.ok());
  const auto count = query_integer(*connection, "SELECT COUNT(*) FROM Playlist");
  // The time covers the open and the query together, since either of them may be the one that
  // waits.
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(count.error().message, "database is locked");
  EXPECT_GE(waited, 100ms);
  library.db().exec("COMMIT;");
  // The same connection works once the lock is gone: a failed wait does not spoil it. The count is
  // 1 because the held row is now committed.
  EXPECT_EQ(query_count(*connection, "SELECT COUNT(*) FROM Playlist"), 1);
}

// Engine DJ may leave its library in WAL mode; a read-only connection to
// such a database would make or rewrite "-shm" and "-wal" on the media.
// Each case reads the whole database and must leave every file of the
// media byte for byte as it found it.
// A statement that would never end on a database's content (an endless
// recursive view) is interrupted once the connection's steps are spent;
// the connection still answers afterwards, from the steps that are left
// to a fresh limit.
TEST(OpenReadOnly, AnEndlessStatementEndsOnceTheStepsAreSpent) {
  EngineLibrary library(EngineSchema::Minimal);
  // The recursion has no end condition: it yields 1, 2, 3 and so on. COUNT(*) has to reach the
  // last row before it returns anything, so without a bound the first step would not come back.
  library.db().exec("CREATE VIEW endless AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM r) "
                    "SELECT n FROM r");
  library.close();
  // Without this bound a regression would hang the whole test run. An empty answer means that the
  // work did not finish.
  const auto answer = testing::run_bounded([&] {
    auto connection = open_read_only(library.main_database());
    if (!connection) return connection.error().message;
    connection->limit_steps(1'000'000);
    auto endless = query_integer(*connection, "SELECT COUNT(*) FROM endless");
    // The first limit is used up by the endless count, so the next query needs a new one to run at
    // all.
    connection->limit_steps(1'000'000);
    return (endless ? std::string("ended") : endless.error().message) + ", then " +
           std::to_string(query_count(*connection, "SELECT COUNT(*) FROM Track"));
  });
  ASSERT_TRUE(answer.has_value()) << "the statement did not end";
  // "interrupted" is SQLite's own text for a statement stopped from outside. The 0 is a real
  // count, as no track was added to this library.
  EXPECT_EQ(*answer, "interrupted, then 0");
}

// The bytes of a text or blob value; none for the other classes.
std::optional<std::size_t> value_bytes(const ColumnValue& value) {
  // get_if gives a null pointer when the value holds another class, so such a value falls through
  // to nullopt and cannot match an expected size.
  if (const auto* text = std::get_if<SqlTextBytes>(&value)) return text->bytes.size();
  if (const auto* blob = std::get_if<SqlBlobBytes>(&value)) return blob->bytes.size();
  return std::nullopt;
}

TEST(OpenReadOnly, ReadsNoValueLongerThanAnyEngineDJStoresWhetherStoredOrComputed) {
  EngineLibrary library(EngineSchema::V3_0_2);
  // The two lengths sit on either side of the limit: the longest must be read and one byte more
  // must be refused.
  const std::string longest = std::to_string(kLongestReadValue);
  const std::string longer = std::to_string(kLongestReadValue + 1);
  library.add_track({.title = "t"});
  // In SQLite's printf the precision of %c repeats the character, so '%.*c' with 3 and 'a' gives
  // 'aaa'. Artist lands exactly on the limit and album one byte over it. The fixture's connection
  // can store both, as the limit under test belongs to the connection opened for reading.
  library.db().exec("UPDATE Track SET artist = printf('%.*c', " + longest + ", 'a'), album = printf('%.*c', " +
                    longer + ", 'a')");
  library.db().exec("UPDATE PerformanceData SET beatData = zeroblob(" + longest + "), loops = zeroblob(" + longer +
                    ")");
  library.close();
  auto connection = open_read_only(library.main_database());
  ASSERT_TRUE(connection.ok()) << connection.error().message;
  struct Case {
    std::string sql;
    std::optional<std::size_t> bytes;  // of the value read; none: the statement fails
  };
  const auto longest_bytes = static_cast<std::size_t>(kLongestReadValue);
  // The first two cases read values exactly at the limit and the next two read stored values one
  // byte over it. The last two are computed while the statement runs: artist || 'a' joins the
  // longest allowed text with one more byte, so a check of stored sizes alone would miss it.
  const Case cases[] = {
      {"SELECT artist FROM Track", longest_bytes},
      {"SELECT beatData FROM PerformanceData", longest_bytes},
      {"SELECT album FROM Track", std::nullopt},
      {"SELECT loops FROM PerformanceData", std::nullopt},
      {"SELECT zeroblob(" + longer + ")", std::nullopt},
      {"SELECT artist || 'a' FROM Track", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto statement = Statement::prepare(*connection, c.sql);
    // Even the statements that must fail are prepared without error. The limit acts when the row
    // is stepped to.
    ASSERT_TRUE(statement.ok()) << statement.error().message;
    const auto row = statement->step();
    if (c.bytes) {
      ASSERT_TRUE(row.ok()) << row.error().message;
      EXPECT_EQ(value_bytes(statement->value(0)), c.bytes);
    } else {
      ASSERT_FALSE(row.ok());
      EXPECT_EQ(row.error().message,
                "A value in the database is longer than any value Engine DJ stores: string or blob too big");
    }
  }
  // What never loads a value still reads a database that holds one.
  EXPECT_EQ(query_integer(*connection, "SELECT length(loops) FROM PerformanceData").value(), kLongestReadValue + 1);
  EXPECT_EQ(query_text(*connection, "PRAGMA quick_check").value(), "ok");
}

// Every reader names Track, Information, PerformanceData, Playlist and
// PlaylistEntity in its statements: each must be what Engine DJ's schema of
// the library's version has there, in any letter case. Engine DJ's 2.x
// schemas make PerformanceData a view over Track; a view in the place of
// one of its tables, or a generated column in one, refuses the open. Views
// of other names do not.
TEST(OpenReadOnly, RefusesAnObjectThatEngineDJsSchemaOfTheVersionDoesNotHave) {
  // Shared by the last two cases, whose views have names the readers do not use. Their open has to
  // succeed without reading such a view to its end.
  const std::string endless = " AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM r) SELECT n FROM r";
  // Moves the real table to T0 and puts a view of the same rows under the old name. The legacy
  // setting stops SQLite from rewriting the triggers and views that mention the table, so they go
  // on naming the old name.
  const auto table_to_view = [](const std::string& table) {
    return "PRAGMA legacy_alter_table=ON; ALTER TABLE " + table + " RENAME TO T0; CREATE VIEW " + table +
           " AS SELECT * FROM T0";
  };
  // A view named PerformanceData is accepted or refused by the library's version: the untouched
  // V2_21_2 library opens with one, while the same arrangement in V3_0_1 or V3_0_2 is refused. The
  // lower-case "information" and upper-case "PLAYLIST" cases show that names match in any letter
  // case and that the message repeats the name as the database spells it.
  const struct {
    EngineSchema schema;
    std::string sql;
    const char* refusal;  // none: the open succeeds
  } cases[] = {
      {EngineSchema::V2_21_2, "", nullptr},
      {EngineSchema::V3_0_1, "", nullptr},
      {EngineSchema::V3_0_2, "", nullptr},
      {EngineSchema::V3_0_2, table_to_view("PerformanceData"),
       "PerformanceData is a view where an Engine DJ library has a table."},
      {EngineSchema::V3_0_1, table_to_view("PerformanceData"),
       "PerformanceData is a view where an Engine DJ library has a table."},
      {EngineSchema::V2_21_2, table_to_view("Track"), "Track is a view where an Engine DJ library has a table."},
      {EngineSchema::V2_21_2, table_to_view("PlaylistEntity"),
       "PlaylistEntity is a view where an Engine DJ library has a table."},
      {EngineSchema::V2_21_2, table_to_view("Information"),
       "Information is a view where an Engine DJ library has a table."},
      // Without a version to go by, PerformanceData is a table.
      {EngineSchema::V2_21_2, "UPDATE Information SET schemaVersionMajor = NULL",
       "PerformanceData is a view where an Engine DJ library has a table."},
      {EngineSchema::V3_0_2, "ALTER TABLE Track ADD COLUMN shown AS (path) VIRTUAL",
       "Track.shown is a generated column where an Engine DJ library stores its values."},
      {EngineSchema::V2_21_2, "ALTER TABLE PlaylistEntity ADD COLUMN later AS (nextEntityId + 1)",
       "PlaylistEntity.later is a generated column where an Engine DJ library stores its values."},
      {EngineSchema::Minimal, "DROP TABLE Track; CREATE VIEW Track AS SELECT 1 AS id",
       "Track is a view where an Engine DJ library has a table."},
      {EngineSchema::Minimal, "DROP TABLE Information; CREATE VIEW information AS SELECT 1 AS id",
       "information is a view where an Engine DJ library has a table."},
      {EngineSchema::Minimal, "DROP TABLE PerformanceData; CREATE VIEW PerformanceData AS SELECT 1 AS trackId",
       "PerformanceData is a view where an Engine DJ library has a table."},
      {EngineSchema::Minimal, "DROP TABLE Playlist; CREATE VIEW PLAYLIST AS SELECT 1 AS id",
       "PLAYLIST is a view where an Engine DJ library has a table."},
      {EngineSchema::Minimal,
       "DROP TABLE PerformanceData; CREATE TABLE PerformanceData (trackId INTEGER PRIMARY KEY, quickCues, "
       "stamp AS (trackId * 2) STORED)",
       "PerformanceData.stamp is a generated column where an Engine DJ library stores its values."},
      {EngineSchema::Minimal, "CREATE VIEW TrackView" + endless, nullptr},
      {EngineSchema::V3_0_2, "CREATE VIEW playlistpath2" + endless, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(testing::schema_version_text(c.schema)) + " " + c.sql);
    // The changes to the schema are not undone, so each case starts from a library of its own.
    EngineLibrary library(c.schema);
    library.db().exec(c.sql);
    library.close();
    auto connection = open_read_only(library.main_database());
    if (c.refusal) {
      ASSERT_FALSE(connection.ok());
      EXPECT_EQ(connection.error().message, std::string("Cannot open m.db in read-only mode: ") + c.refusal);
    } else {
      EXPECT_TRUE(connection.ok()) << connection.error().message;
    }
  }
}

// Engine DJ's 2.x schemas have a view in the place of PerformanceData, so
// one there is read whatever it runs: one that never ends stops at the
// connection's step bound.
TEST(OpenReadOnly, AnEndlessPerformanceDataViewOfA2xLibraryEndsOnceTheStepsAreSpent) {
  EngineLibrary library(EngineSchema::V2_21_2);
  // The view below joins Track with the endless rows. Without a track that join could be empty and
  // the count could end at once, which would prove nothing.
  library.add_track({.title = "One", .path = "../Music/one.mp3"});
  library.db().exec("DROP VIEW PerformanceData; CREATE VIEW PerformanceData AS "
                    "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM r) "
                    "SELECT Track.id AS trackId, NULL AS quickCues FROM Track, r");
  library.close();
  const auto answer = testing::run_bounded([&] {
    auto connection = open_read_only(library.main_database());
    if (!connection) return connection.error().message;
    connection->limit_steps(1'000'000);
    // The one track matches each row of the view, so the count grows without end and only the step
    // limit can stop it.
    auto count = query_integer(*connection, "SELECT COUNT(*) FROM Track LEFT JOIN PerformanceData "
                                            "ON PerformanceData.trackId = Track.id");
    return count ? std::string("ended") : count.error().message;
  });
  ASSERT_TRUE(answer.has_value()) << "the statement did not end";
  EXPECT_EQ(*answer, "interrupted");
}

TEST(OpenReadOnly, LeavesTheMediaAsItFoundItWhateverTheJournalMode) {
  struct Case {
    const char* name;
    // Runs after the fixture is closed and puts the files into the state that the open must cope
    // with.
    std::function<void(EngineLibrary&)> leave;
    std::int64_t tracks;  // as the database file itself holds them
  };
  // Each case expects the two tracks added below. The track written only to the log is not
  // counted: the result there is 2 and not 3, because the database file is read without its -wal.
  const Case cases[] = {
      {"WAL, no side files", [](EngineLibrary& l) { l.use_wal(); }, 2},
      {"WAL, empty side files",
       [](EngineLibrary& l) {
         l.use_wal();
         l.write_file("Engine Library/Database2/m.db-wal", "");
         l.write_file("Engine Library/Database2/m.db-shm", "");
       },
       2},
      {"WAL, a non-empty -wal and its -shm left by a program that stopped",
       [](EngineLibrary& l) { l.leave_wal_behind("INSERT INTO Track (title) VALUES ('only in the log')"); }, 2},
      // SQLite opens a file in WAL mode by its read version alone.
      {"WAL by the header's read version, its write version 1",
       [](EngineLibrary& l) {
         // Opening for both input and output keeps the rest of the file, where output alone would
         // truncate it. The stream closes, and so writes its bytes, when the lambda returns.
         std::fstream header(l.main_database(), std::ios::in | std::ios::out | std::ios::binary);
         // Byte 18 of an SQLite header is the write version and byte 19 the read version, where 1
         // means rollback journal and 2 means WAL. The two bytes written set them to 1 and 2.
         header.seekp(18);
         header.write("\x01\x02", 2);
       },
       2},
      {"rollback journal, an empty -wal beside it",
       [](EngineLibrary& l) { l.write_file("Engine Library/Database2/m.db-wal", ""); }, 2},
      {"rollback journal, an empty -journal beside it",
       [](EngineLibrary& l) { l.write_file("Engine Library/Database2/m.db-journal", ""); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineLibrary library(EngineSchema::V3_0_2);
    library.add_track({.title = "One"});
    library.add_track({.title = "Two"});
    library.close();
    c.leave(library);
    // Taken after the case has arranged its files, so that side files put there on purpose belong
    // to the expected state.
    const auto before = testing::snapshot_folder(library.root());
    {
      auto connection = open_read_only(library.main_database());
      ASSERT_TRUE(connection.ok()) << connection.error().message;
      EXPECT_EQ(query_text(*connection, "PRAGMA quick_check").value(), "ok");
      EXPECT_EQ(query_count(*connection, "SELECT COUNT(*) FROM Track"), c.tracks);
      // Checked while the connection is still open, because SQLite may remove side files at close
      // and a later look would miss them. The check after the block catches what the close itself
      // changes.
      EXPECT_EQ(testing::snapshot_folder(library.root()), before) << "changed while open";
    }
    EXPECT_EQ(testing::snapshot_folder(library.root()), before) << "changed by the close";
  }
}

TEST(OpenReadOnly, AWalDatabaseIsReadByItsOwnNameWhateverThePathHolds) {
  // The path goes to SQLite inside a URI built for it: bytes that mean
  // something in a URI must stay part of the name.
  for (const std::string folder : {"a?immutable=0&mode=rwc", "b#fragment", "c%2Fd%00", "file:e"}) {
    SCOPED_TRACE(folder);
    TempDir temp;
    const fs::path path = temp.path() / folder / "m.db";
    fs::create_directories(path.parent_path());
    {
      SqliteFile made(path);
      // WAL mode is stored in the database file, so it is still set when the file is opened again
      // below.
      made.exec("PRAGMA journal_mode=WAL; CREATE TABLE t (x); INSERT INTO t VALUES (7);");
    }
    const auto before = testing::snapshot_folder(temp.path());
    const auto opened = open_read_only(path);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(query_count(*opened, "SELECT x FROM t"), 7);
    EXPECT_EQ(testing::snapshot_folder(temp.path()), before);
  }
}

// SQLite's hot-journal probe opens "-journal" for reading: a FIFO there
// would hold it (and the command) until some program wrote to the FIFO.
TEST(OpenReadOnly, NeverOpensASideFileThatIsNoRegularFile) {
  for (const std::string side : {"m.db-journal", "m.db-wal", "m.db-shm"}) {
    SCOPED_TRACE(side);
    EngineLibrary library(EngineSchema::V3_0_2);
    library.add_track({.title = "One"});
    library.close();
    const fs::path fifo = library.database_file(side);
    testing::make_fifo(fifo);
    // Stays empty if the open fails, so the comparison with 1 below also catches a refused open.
    std::optional<std::int64_t> tracks;
    const int readers = testing::count_fifo_readers(fifo, [&] {
      auto connection = open_read_only(library.main_database());
      if (connection) tracks = query_count(*connection, "SELECT COUNT(*) FROM Track");
    });
    // No reader may have opened the FIFO, yet the database must still have been opened and its one
    // track counted.
    EXPECT_EQ(readers, 0);
    EXPECT_EQ(tracks, 1);
  }
  EngineLibrary library(EngineSchema::V3_0_2);
  library.close();
  // A directory in the journal's place is a second kind of file that is not regular. It must not
  // stop the open or the reading.
  fs::create_directory(library.database_file("m.db-journal"));
  const auto connection = open_read_only(library.main_database());
  ASSERT_TRUE(connection.ok());
  EXPECT_EQ(query_text(*connection, "PRAGMA quick_check").value(), "ok");
}

TEST(OpenReadOnly, RefusesADatabasePathThatIsNoRegularFile) {
  TempDir temp;
  const fs::path fifo = temp.path() / "m.db";
  testing::make_fifo(fifo);
  // The result is made inside the callback but examined after it, so it needs a place that can
  // start empty.
  std::optional<Result<Connection>> opened;
  // Opening a FIFO for reading blocks until something writes to it, so the refusal has to come
  // from a look at the file's type before any open. A reader count of 0 proves that order.
  EXPECT_EQ(testing::count_fifo_readers(fifo, [&] { opened.emplace(open_read_only(fifo)); }), 0);
  ASSERT_FALSE(opened->ok());
  EXPECT_EQ(opened->error().message, "Cannot open m.db in read-only mode: not a regular file: " + fifo.string());
}

}  // namespace
}  // namespace vaskel::library
