/*
 * Runs the helpers that read a single row or value through a prepared statement, and compares both
 * their values and their exact error messages. A small library is written and closed first, then
 * reopened through a read-only connection, and each case pairs an SQL text with the helper to run
 * on it. Results of different types are turned into text so that one table and one loop can hold
 * them. The shared test bodies run on a minimal schema and on 3.0.2. The table count tests go on
 * to tell an empty table from a missing one, and a missing one from a lookup that failed.
 */
#include "library/single_row.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "common/fill.hpp"
#include "library/read_only.hpp"
#include "support/engine_library.hpp"
#include "support/fixture_files.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

using testing::EngineLibrary;
using testing::EngineSchema;
using testing::TempDir;

// A member's value as text, so that one table holds every member.
template <class T>
Result<std::string> shown(Result<T> result, std::function<std::string(const T&)> show) {
  // A failure passes through with its own message, so an error case is compared with exactly what
  // the helper reported. The value is dereferenced only when there is one.
  if (!result) return std::move(result).error();
  return show(*result);
}

std::string show_integer(const std::int64_t& n) { return std::to_string(n); }

// The ids stay 0 until make_library has inserted the rows they name.
struct Library {
  EngineLibrary library;
  std::int64_t playlist = 0;
  std::int64_t track = 0;
};

// Two tracks, one playlist "House" holding both.
std::unique_ptr<Library> make_library(EngineSchema schema) {
  // The EngineLibrary is built directly inside the aggregate, without a copy or a move, and the
  // pointer then lets the whole be returned without moving it.
  auto made = std::unique_ptr<Library>(new Library{EngineLibrary(schema)});
  made->track = made->library.add_track({.title = "One", .path = "Music/one.mp3"});
  // The first track leaves its streaming source unset and this one sets it: the location cases
  // need one track that reads as NULL in that column and one that does not.
  const auto second = made->library.add_track(
      {.title = "Two", .path = "Music/two.mp3", .streaming_source = "tidal", .is_available = 0});
  made->playlist = made->library.add_playlist("House");
  made->library.add_entries(made->playlist, {made->track, second});
  // The writer is closed before a test opens the same database through its own connection.
  made->library.close();
  return made;
}

// Returns void because the ASSERT macros leave the enclosing function with a plain return. A
// failed one ends this helper and skips the cases that are left.
void expect_family_reads(EngineSchema schema) {
  const auto made = make_library(schema);
  const std::string uuid = made->library.database_uuid();
  // Some of the case lambdas capture these locals by reference, so the cases must not be used
  // after this function returns.
  const std::int64_t playlist = made->playlist;
  const std::int64_t track = made->track;
  const auto connection = open_read_only(made->library.main_database());
  ASSERT_TRUE(connection.ok()) << connection.error().message;

  using Run = std::function<Result<std::string>(Statement&)>;
  // These two helpers bind nothing, which is why the query with one placeholder reports "Got 0,
  // needed 1".
  const auto text = [](Statement& s) { return query_row_text(s); };
  // The type is spelled out because it cannot be deduced from a function name or a lambda passed
  // where a std::function is expected.
  const auto integer = [](Statement& s) { return shown<std::int64_t>(query_row_integer(s), show_integer); };
  struct Case {
    std::string sql;
    Run run;
    std::string expected;  // the value, or the message when `fails`
    bool fails = false;
  };
  // Kinds are strict: an integer is not read as text, nor a real number as an integer. The byte FF
  // can never occur in UTF-8, so the cast text is refused. The smallest 64-bit integer has no
  // positive counterpart, so abs() prepares well and fails only when the row is computed. The
  // version 10, 20, 300 shows that parts of several digits are joined as they are, giving
  // "10.20.300".
  const Case cases[] = {
      {"PRAGMA quick_check", text, "ok"},
      {"SELECT title FROM Track WHERE 0", text, "Query returned no rows", true},
      {"SELECT title FROM Track WHERE id = ?", text,
       "Wrong number of parameters passed to query. Got 0, needed 1", true},
      {"SELECT NULL AS absent", text, "Invalid column type Null at index: 0, name: absent", true},
      {"SELECT 5 AS five", text, "Invalid column type Integer at index: 0, name: five", true},
      {"SELECT CAST(X'FF' AS TEXT) AS bad", text, "Invalid UTF-8 text at index: 0, name: bad", true},
      {"SELECT schemaVersionMajor, schemaVersionMinor, schemaVersionPatch FROM Information LIMIT 1",
       [](Statement& s) { return query_row_schema_version(s); }, "3.0.2"},
      {"SELECT 3, '0' AS minor, 2", [](Statement& s) { return query_row_schema_version(s); },
       "Invalid column type Text at index: 1, name: minor", true},
      {"SELECT 10, 20, 300", [](Statement& s) { return query_row_schema_version(s); }, "10.20.300"},
      {"SELECT COUNT(*) FROM Track", integer, "2"},
      {"SELECT 1.5 AS r", integer, "Invalid column type Real at index: 0, name: r", true},
      {"SELECT X'00' AS b", integer, "Invalid column type Blob at index: 0, name: b", true},
      {"SELECT abs(-9223372036854775807 - 1)", integer, "integer overflow", true},
      {"SELECT COUNT(*) FROM Playlist WHERE parentListId = 0 AND title = ?1 COLLATE NOCASE",
       [](Statement& s) { return shown<std::int64_t>(query_row_integer_by_text(s, "HOUSE"), show_integer); },
       "1"},
      {"SELECT COUNT(*) FROM PlaylistEntity WHERE listId = ?1",
       [&](Statement& s) { return shown<std::int64_t>(query_row_integer_by_id(s, playlist), show_integer); },
       "2"},
      {"SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)",
       [](Statement& s) { return shown<std::int64_t>(query_row_table_exists(s, "playlistentity"), show_integer); },
       "1"},
      {"SELECT COALESCE(path, ''), COALESCE(streamingSource, ''), COALESCE(uri, ''), "
       "COALESCE(isAvailable, 0) FROM Track WHERE originDatabaseUuid = ?1 AND originTrackId = ?2",
       [&](Statement& s) {
         // The second track is reached as track + 1, which relies on ids being handed out one
         // after the other. Its uri is empty, so nothing stands between the last two bars of the
         // expected text.
         const SqlParameter parameters[] = {uuid, track + 1};
         return shown<TrackLocation>(query_row_track_location(s, parameters), [](const TrackLocation& l) {
           return fill_in("{}|{}|{}|{}", l.path, l.streaming_source, l.uri, l.is_available);
         });
       },
       "Music/two.mp3|tidal||0"},
      {"SELECT path, streamingSource, uri, isAvailable FROM Track WHERE originDatabaseUuid = ?1 "
       "AND originTrackId = ?2",
       [&](Statement& s) {
         // Without COALESCE the first track's missing streaming source arrives as NULL in column
         // 1, counted from 0, and is an error rather than an empty text.
         const SqlParameter parameters[] = {uuid, track};
         return shown<TrackLocation>(query_row_track_location(s, parameters),
                                     [](const TrackLocation& l) { return l.path; });
       },
       "Invalid column type Null at index: 1, name: streamingSource", true},
      {"SELECT path, uri, title, id FROM Track WHERE originDatabaseUuid = ?1 AND originTrackId = ?2",
       [&](Statement& s) {
         // One value for two placeholders: the count error is reported, whatever the columns hold.
         const SqlParameter parameters[] = {uuid};
         return shown<TrackLocation>(query_row_track_location(s, parameters),
                                     [](const TrackLocation& l) { return l.path; });
       },
       "Wrong number of parameters passed to query. Got 1, needed 2", true},
      {"SELECT isPersisted, isExplicitlyExported, nextListId FROM Playlist WHERE id = ?1",
       [&](Statement& s) {
         return shown<RootPlaylistFlags>(query_row_root_playlist_flags(s, playlist),
                                         [](const RootPlaylistFlags& f) {
                                           return fill_in("{}|{}|{}", f.is_persisted,
                                                          f.is_explicitly_exported, f.next_list_id);
                                         });
       },
       "1|1|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto statement = Statement::prepare(*connection, c.sql);
    ASSERT_TRUE(statement.ok()) << statement.error().message;
    const auto first = c.run(*statement);
    // Checked apart from the text, since by now a value and an error message are both plain
    // strings.
    ASSERT_EQ(first.ok(), !c.fails);
    EXPECT_EQ(first ? *first : first.error().message, c.expected);
    // The statement was reset: running it again gives the same answer.
    const auto again = c.run(*statement);
    EXPECT_EQ(again ? *again : again.error().message, c.expected);
  }
}

TEST(SingleRowQueries, ReadTheFirstRowWithStrictKindsOnTheMinimalSubset) {
  expect_family_reads(EngineSchema::Minimal);
}

TEST(SingleRowQueries, ReadTheFirstRowWithStrictKindsOnTheRealSchema) {
  expect_family_reads(EngineSchema::V3_0_2);
}

TEST(SingleRowQueries, AnEmptyResultIsAnErrorAndTheStatementCanRunAgain) {
  const auto made = make_library(EngineSchema::Minimal);
  const auto connection = open_read_only(made->library.main_database());
  ASSERT_TRUE(connection.ok());
  // COUNT(*) alone would give a row holding 0 when nothing matches. With GROUP BY there is no
  // group and so no row, which is the case wanted here.
  auto statement = Statement::prepare(*connection, "SELECT COUNT(*) FROM Playlist WHERE id = ?1 GROUP BY id");
  ASSERT_TRUE(statement.ok());
  const auto none = query_row_integer_by_id(*statement, made->playlist + 100);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message, "Query returned no rows");
  // The same statement gets a new id after its failure, so the failed run must have left it ready
  // to be bound and run again.
  const auto one = query_row_integer_by_id(*statement, made->playlist);
  ASSERT_TRUE(one.ok()) << one.error().message;
  EXPECT_EQ(*one, 1);
}

void expect_table_counts(EngineSchema schema) {
  EngineLibrary library(schema);
  library.add_track({.title = "One"});
  // Inside a quoted SQL name a double quote is written twice, so this table is called Odd"Name.
  // The view is there to show that only tables are found.
  library.db().exec(
      "CREATE TABLE Historylist (id INTEGER PRIMARY KEY);"
      "CREATE TABLE \"Odd\"\"Name\" (x); INSERT INTO \"Odd\"\"Name\" VALUES (1), (2);"
      "CREATE VIEW Crates AS SELECT 1;"
      "PRAGMA user_version = 7;");
  library.close();
  const auto connection = open_read_only(library.main_database());
  ASSERT_TRUE(connection.ok());

  struct Case {
    std::string table;
    std::optional<std::int64_t> count;
  };
  // An empty table counts 0, while nullopt says that there is no such table. Crates gives nullopt
  // although a select from the view would return a row. The last name has to be taken whole as one
  // name, which matches nothing; the final check of this function confirms that Track still has
  // its row.
  const Case cases[] = {{"Track", 1},          {"TRACK", 1},          {"Historylist", 0},
                        {"Odd\"Name", 2},      {"odd\"name", 2},      {"Crates", std::nullopt},
                        {"Missing", std::nullopt}, {"Track\"; DROP TABLE Track; --", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(count_if_table_exists(*connection, c.table), c.count);
  }
  EXPECT_EQ(query_count(*connection, "SELECT COUNT(*) FROM Historylist"), 0);
  // Unlike count_if_table_exists, query_count gives 0 for a failed query too, so its 0 does not
  // prove that the table exists.
  EXPECT_EQ(query_count(*connection, "SELECT COUNT(*) FROM Missing"), 0);
  EXPECT_EQ(query_pragma_int(*connection, "PRAGMA user_version"), 7);
  EXPECT_EQ(query_pragma_int(*connection, "PRAGMA no_such_pragma"), std::nullopt);
  EXPECT_EQ(query_pragma_int(*connection, "SELECT 'seven'"), std::nullopt);
  EXPECT_EQ(count_if_table_exists(*connection, "Track"), 1);
}

TEST(TableCounts, FindTablesInAnyCaseAndQuoteTheirNamesOnTheMinimalSubset) {
  expect_table_counts(EngineSchema::Minimal);
}

TEST(TableCounts, FindTablesInAnyCaseAndQuoteTheirNamesOnTheRealSchema) {
  expect_table_counts(EngineSchema::V3_0_2);
}

TEST(TableCounts, TellAMissingTableFromAFailedLookup) {
  TempDir temp;
  const auto path = temp.path() / "m.db";
  // SQLite does not read the file's header on opening, so open_read_only succeeds and the first
  // query is what fails.
  std::ofstream(path) << "not a database";
  const auto connection = open_read_only(path);
  ASSERT_TRUE(connection.ok());
  const auto count = table_row_count(*connection, "Track");
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(count.error().message, "file is not a database");
  // The same failure that table_row_count reports as an error becomes nullopt here, just like a
  // missing table.
  EXPECT_EQ(count_if_table_exists(*connection, "Track"), std::nullopt);
}

}  // namespace
}  // namespace vaskel::library
