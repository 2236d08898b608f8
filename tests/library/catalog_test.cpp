/*
 * Builds real libraries on disk, loads them with load_catalog_tracks and compares everything that
 * comes out: tracks, counters, resolved files, error messages and progress reports. A test writes
 * audio files and rows through EngineLibrary; load() then closes that library, reopens its main
 * database read-only and passes a ProgressLog as the sink. Tests that hold for any schema are
 * parameterized over four of them, while rows that real constraints would refuse use the minimal
 * schema. The long catalogs add thousands of rows, enough to show that reading ahead on several
 * threads changes neither order nor reports.
 */
#include "library/catalog.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/read_only.hpp"
#include "support/engine_library.hpp"
#include "support/kept_track.hpp"
#include "support/progress_log.hpp"
#include "support/quick_cues.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::EngineSchema;
using testing::ProgressLog;
using testing::SqlValue;
using testing::StageReport;
using testing::TrackSpec;
using Stage = ProgressStage;

// Lower case here, while the stems file written for it below spells it in upper case and in
// braces: the two must still match.
constexpr std::string_view kForeignUuid = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

Result<TrackCatalog> load(EngineLibrary& library, ProgressLog& log) {
  // Closing first ends the writing connection before the read-only one opens. The new connection
  // is local and ends on return, so callers examine the catalog after its database has been
  // closed.
  library.close();
  auto connection = open_read_only(library.main_database());
  if (!connection) return std::move(connection).error();
  return load_catalog_tracks(*connection, log.sink());
}

// The reports of a load that read `records` rows.
std::vector<StageReport> scanning_reports(std::uint64_t records) {
  // The count is announced as 0 of n, then a report precedes each row and a last one gives n of n.
  // One record therefore makes four reports: Preparing 0/0, Scanning 0/1, 0/1 and 1/1.
  std::vector<StageReport> reports = {{Stage::Preparing, 0, 0}, {Stage::Scanning, 0, records}};
  for (std::uint64_t i = 0; i < records; ++i) reports.push_back({Stage::Scanning, i, records});
  reports.push_back({Stage::Scanning, records, records});
  return reports;
}

// Gives every test a fresh library of the schema under test, so one test may drop a table or move
// the media root without disturbing the next.
class CatalogOnEverySchema : public ::testing::TestWithParam<EngineSchema> {
 protected:
  void SetUp() override {
    library_.emplace(GetParam());
  }

  EngineLibrary& library() { return *library_; }

  // A track whose file exists below the media root's Music folder.
  std::int64_t add_local(TrackSpec spec, const std::string& file_name) {
    library().write_file(fs::path("Music") / file_name, "audio bytes");
    // Only unset fields are filled in, so a test can store a path or file name that differs from
    // the file written, as apart.mp3 does with elsewhere.mp3.
    if (!spec.path) spec.path = "../Music/" + file_name;
    if (!spec.filename) spec.filename = file_name;
    return library().add_track(spec);
  }

  // Fills in what every kept track has. Album, file name, cue count, stems and last played keep
  // their defaults until the test sets them.
  CatalogTrack expected(std::int64_t id, std::string artist, std::string title, std::string path) {
    const auto [uuid, origin_track_id] = library().origin_of(id);
    CatalogTrack track;
    track.database_uuid = uuid;
    track.origin_track_id = origin_track_id;
    track.artist = artist;
    track.title = title;
    track.path = path;
    // The track's texts are views of strings that end with this function, so it must go through
    // kept_track before it is returned. What the tests assign afterwards are string literals,
    // which last for the whole run.
    return testing::kept_track(track);
  }

  // fs::canonical throws for a file that does not exist, so ask only for files the test has
  // written.
  fs::path music(const std::string& name) { return fs::canonical(library().root() / "Music" / name); }

  std::optional<EngineLibrary> library_;
};

TEST_P(CatalogOnEverySchema, AnEmptyLibraryGivesAnEmptyCatalog) {
  ProgressLog log;
  const auto catalog = load(library(), log);
  ASSERT_TRUE(catalog.ok()) << catalog.error().message;
  EXPECT_EQ(*catalog, TrackCatalog{});
  // Without rows the announcement and the end are both Scanning 0 of 0, which leaves three
  // reports.
  EXPECT_EQ(log.reports(), scanning_reports(0));
}

// Thirteen rows, one for each way a track can be kept or left out. The numbers that open the
// artists fix the catalog's order, because artist is its first sort key, and the expected list
// below relies on that.
TEST_P(CatalogOnEverySchema, KeepsAvailableLocalTracksWithTheirFacts) {
  auto& lib = library();
  const std::string uuid = lib.database_uuid();
  // The stored text has %20 where the file on disk has a space: the track must keep the URL as
  // written while its resolved file is the decoded name.
  const std::string url_path = "file://" + (lib.root() / "Music/url%20file.mp3").string();
  lib.write_file("Music/url file.mp3", "audio bytes");
  // This file exists but lies beside the media root, so row 13 is left out for its place and not
  // for a missing file.
  lib.write_file("../outside/outside.mp3", "audio bytes");

  const auto plain = add_local({.title = "Plain", .artist = "01 Kept", .album = "Album",
                                .time_last_played = 1700000000}, "plain.mp3");
  // A NULL title is replaced by the file name, while the empty title of the next row stays empty.
  const auto no_title = add_local({.artist = "02 No title"}, "no-title.mp3");
  const auto empty_title = add_local({.title = "", .artist = "03 Empty title",
                                      .path = "Music/empty-title.mp3"}, "empty-title.mp3");
  // Both streaming and unavailable, it must be counted once, as streaming.
  add_local({.title = "t", .artist = "04 Streaming", .streaming_source = "tidal", .is_available = 0},
            "streamed.mp3");
  lib.add_track({.title = "t", .artist = "05 Spotify uri", .uri = "SPOTIFY:track:5"});
  add_local({.title = "t", .artist = "06 Unavailable", .is_available = 0}, "unavailable.mp3");
  lib.add_track({.title = "t", .artist = "07 Missing", .path = "../Music/missing.mp3"});
  const auto stems_by_row = add_local({.title = "t", .artist = "08 Stems by row"}, "stems-row.mp3");
  const auto stems_by_origin = add_local({.title = "t", .artist = "09 Stems by origin",
                                          .origin_database_uuid = std::string(kForeignUuid),
                                          .origin_track_id = 777}, "stems-origin.mp3");
  const auto by_url = lib.add_track({.title = "t", .artist = "10 File URL", .path = url_path});
  const auto bad_cues = add_local({.title = "t", .artist = "11 Bad cues"}, "bad-cues.mp3");
  const auto bomb = add_local({.title = "t", .artist = "12 Bomb"}, "bomb.mp3");
  lib.add_track({.title = "t", .artist = "13 Outside",
                 .path = (lib.root() / "../outside/outside.mp3").string()});

  // Positions from zero up count and negative ones are empty slots: 0, 44100 and 9e5 make the 3
  // expected below.
  lib.set_quick_cues(plain, testing::engine_quick_cues({0.0, 44100.0, -1, -1, 9e5, -1, -1, -1}));
  lib.set_quick_cues(empty_title, testing::engine_quick_cues(std::vector<double>(32, 1.0)));
  // A damaged blob costs a track only its cue count: the row is still expected in the catalog.
  lib.set_quick_cues(bad_cues, {0x00, 0x00, 0x01});
  // By the rule for the plain track these positions would give 2, so the 0 expected below comes
  // from the inflated size of the blob and not from its cues.
  lib.set_quick_cues(bomb, testing::zlib_bomb_blob(testing::cue_data(3, {{"a", 1.0}, {"b", -1.0}, {"c", 2.0}}),
                                                   std::uint64_t{16} << 20));
  // A stems file can name its track by row id and this library's uuid, or, as the next one does
  // from a subfolder, by the origin's track id and uuid.
  lib.write_file(fs::path("Engine Library/Stems") / (std::to_string(stems_by_row) + " " + uuid + ".stems"), "s");
  lib.write_file("Engine Library/Stems/x/777 {AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE}.stems", "s");

  ProgressLog log;
  const auto catalog = load(lib, log);
  ASSERT_TRUE(catalog.ok()) << catalog.error().message;

  std::vector<CatalogTrack> tracks;
  tracks.push_back(expected(plain, "01 Kept", "Plain", "../Music/plain.mp3"));
  tracks.back().album = "Album";
  tracks.back().filename = "plain.mp3";
  tracks.back().cue_point_count = 3;
  tracks.back().last_played = 1700000000;
  tracks.push_back(expected(no_title, "02 No title", "no-title.mp3", "../Music/no-title.mp3"));
  tracks.back().filename = "no-title.mp3";
  tracks.push_back(expected(empty_title, "03 Empty title", "", "Music/empty-title.mp3"));
  tracks.back().filename = "empty-title.mp3";
  tracks.back().cue_point_count = 32;
  tracks.push_back(expected(stems_by_row, "08 Stems by row", "t", "../Music/stems-row.mp3"));
  tracks.back().filename = "stems-row.mp3";
  tracks.back().stems = true;
  tracks.push_back(expected(stems_by_origin, "09 Stems by origin", "t", "../Music/stems-origin.mp3"));
  tracks.back().filename = "stems-origin.mp3";
  tracks.back().stems = true;
  // No file name is expected here, because this row was added without add_local, which would have
  // filled one in.
  tracks.push_back(expected(by_url, "10 File URL", "t", url_path));
  tracks.push_back(expected(bad_cues, "11 Bad cues", "t", "../Music/bad-cues.mp3"));
  tracks.back().filename = "bad-cues.mp3";
  tracks.push_back(expected(bomb, "12 Bomb", "t", "../Music/bomb.mp3"));
  tracks.back().filename = "bomb.mp3";
  tracks.back().cue_point_count = 0;  // 16 MiB inflated: far past any sound block, so damaged
  // expected() takes the origin from the library itself, so these two lines make sure that the
  // foreign origin was really stored and the comparison is not of two equal mistakes.
  EXPECT_EQ(tracks[4].database_uuid, kForeignUuid);
  EXPECT_EQ(tracks[4].origin_track_id, 777);

  // Compares as many tracks as both lists have, so a wrong number still shows which track went
  // astray first; the sizes are checked after the loop.
  for (std::size_t i = 0; i < std::min(tracks.size(), catalog->tracks.size()); ++i) {
    SCOPED_TRACE(tracks[i].artist);
    EXPECT_EQ(catalog->tracks[i], tracks[i]);
  }
  EXPECT_EQ(catalog->tracks.size(), tracks.size());
  // 13 = 8 kept + 2 streaming (04 and 05) + 3 unavailable (06, 07 and 13).
  EXPECT_EQ(catalog->total_records, 13u);
  EXPECT_EQ(catalog->eligible_tracks, 8u);
  EXPECT_EQ(catalog->excluded_streaming, 2u);
  EXPECT_EQ(catalog->excluded_unavailable, 3u);
  // The keys are path texts exactly as stored. A path with and one without the leading ../ lead to
  // the same Music folder.
  const ResolvedFiles resolved = {
      {"../Music/plain.mp3", music("plain.mp3")},
      {"../Music/no-title.mp3", music("no-title.mp3")},
      {"Music/empty-title.mp3", music("empty-title.mp3")},
      {"../Music/stems-row.mp3", music("stems-row.mp3")},
      {"../Music/stems-origin.mp3", music("stems-origin.mp3")},
      {url_path, music("url file.mp3")},
      {"../Music/bad-cues.mp3", music("bad-cues.mp3")},
      {"../Music/bomb.mp3", music("bomb.mp3")},
  };
  EXPECT_EQ(catalog->resolved_files, resolved);
  // Rows that are left out are reported like the kept ones, so progress runs to 13 and not to 8.
  EXPECT_EQ(log.reports(), scanning_reports(13));
}

// The tracks view texts that the catalog keeps once, some of them inside
// another (a file name at the end of its path, a title equal to it), and
// equal artists and albums shared: a track copied out must keep them after
// the catalog is gone.
TEST_P(CatalogOnEverySchema, ACopiedTrackKeepsItsTextsAfterTheCatalog) {
  auto& lib = library();
  // Three ways texts can overlap: here title and file name are the same and end the path, next the
  // title is only the tail of the file name, and last the file name does not occur in the path at
  // all.
  const auto same = add_local({.title = "same.mp3", .artist = "Shared", .album = "Shared"}, "same.mp3");
  const auto suffix = add_local({.title = "fix.mp3", .artist = "Shared", .album = "Other"}, "suffix.mp3");
  const auto apart = add_local({.title = "Apart", .artist = "Shared", .filename = "elsewhere.mp3"}, "apart.mp3");
  std::vector<CatalogTrack> copied;
  {
    // The catalog is destroyed at the end of this block, so the comparison below reads the texts
    // when only the copied tracks can keep them alive.
    ProgressLog log;
    const auto catalog = load(lib, log);
    ASSERT_TRUE(catalog.ok()) << catalog.error().message;
    copied = catalog->tracks;
  }
  // All artists are equal, so the titles decide the order: Apart, fix.mp3, same.mp3, with upper
  // case before lower case as in byte order.
  std::vector<CatalogTrack> tracks;
  tracks.push_back(expected(apart, "Shared", "Apart", "../Music/apart.mp3"));
  tracks.back().filename = "elsewhere.mp3";
  tracks.push_back(expected(suffix, "Shared", "fix.mp3", "../Music/suffix.mp3"));
  tracks.back().filename = "suffix.mp3";
  tracks.back().album = "Other";
  tracks.push_back(expected(same, "Shared", "same.mp3", "../Music/same.mp3"));
  tracks.back().filename = "same.mp3";
  tracks.back().album = "Shared";
  EXPECT_EQ(copied, tracks);
}

TEST_P(CatalogOnEverySchema, OnlyIsAvailableOneCountsAsAvailable) {
  auto& lib = library();
  for (const auto& [name, available] : std::vector<std::pair<std::string, std::optional<std::int64_t>>>{
           {"null", std::nullopt}, {"zero", 0}, {"two", 2}, {"minus", -1}, {"one", 1}}) {
    // Every row gets an existing file, so only the isAvailable value can exclude it: NULL, 0, 2
    // and -1 are the four left out.
    add_local({.title = name, .artist = name, .is_available = available}, name + ".mp3");
  }
  ProgressLog log;
  const auto catalog = load(lib, log);
  ASSERT_TRUE(catalog.ok()) << catalog.error().message;
  ASSERT_EQ(catalog->tracks.size(), 1u);
  EXPECT_EQ(catalog->tracks[0].title, "one");
  EXPECT_EQ(catalog->excluded_unavailable, 4u);
  // The paths of unavailable tracks are not even resolved.
  EXPECT_EQ(catalog->resolved_files.size(), 1u);
}

TEST_P(CatalogOnEverySchema, LastPlayedIsAPositiveWholeNumberOfSeconds) {
  // On the real schema the DATETIME column's affinity has turned number-like
  // texts into numbers before the catalog reads them.
  const bool converts = GetParam() != EngineSchema::Minimal;
  struct Case {
    std::string name;
    SqlValue stored;
    std::optional<std::int64_t> last_played;
  };
  // One moment stored as integer, real or digits gives one result. A fraction is dropped, not
  // rounded, and zero, negative and too large values give no date. Two texts depend on the column:
  // with a leading space or an exponent they are refused as texts, but accepted once the affinity
  // has made numbers of them.
  const Case cases[] = {
      {"integer", std::int64_t{1700000000}, 1700000000},
      {"real", 1700000000.0, 1700000000},
      {"text", std::string("1700000000"), 1700000000},
      {"text plus", std::string("+42"), 42},
      {"zero", std::int64_t{0}, std::nullopt},
      {"negative", std::int64_t{-5}, std::nullopt},
      {"fraction", 1700000000.5, std::nullopt},
      {"text with a space", std::string(" 1700000000"),
       converts ? std::optional<std::int64_t>(1700000000) : std::nullopt},
      {"text 1.7e9", std::string("1.7e9"),
       converts ? std::optional<std::int64_t>(1700000000) : std::nullopt},
      {"too large", std::int64_t{10000000000}, std::nullopt},
      {"a date text", std::string("2024-01-01 00:00:00"), std::nullopt},
      {"null", nullptr, std::nullopt},
  };
  auto& lib = library();
  for (const Case& c : cases) {
    const auto id = add_local({.title = c.name, .artist = c.name}, c.name + ".mp3");
    // The UPDATE stores the value with the type given in the case, changed by nothing but the
    // column's affinity.
    lib.db().run("UPDATE Track SET timeLastPlayed = ? WHERE id = ?", {c.stored, id});
  }
  ProgressLog log;
  const auto catalog = load(lib, log);
  ASSERT_TRUE(catalog.ok()) << catalog.error().message;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Found by title, because the catalog is sorted by artist and not in the order of the cases. A
    // track must be there even when its date is unusable.
    const auto track = std::find_if(catalog->tracks.begin(), catalog->tracks.end(),
                                    [&](const CatalogTrack& t) { return t.title == c.name; });
    ASSERT_NE(track, catalog->tracks.end());
    EXPECT_EQ(track->last_played, c.last_played);
  }
}

TEST_P(CatalogOnEverySchema, AMissingPerformanceTableFailsWithTheStatementsMessage) {
  auto& lib = library();
  add_local({.title = "t", .artist = "a"}, "a.mp3");
  // A view over Track in Engine DJ's 2.x schemas.
  lib.db().exec(GetParam() == EngineSchema::V2_21_2 ? "DROP VIEW PerformanceData" : "DROP TABLE PerformanceData");
  ProgressLog log;
  const auto catalog = load(lib, log);
  ASSERT_FALSE(catalog.ok());
  EXPECT_EQ(catalog.error().message, "Cannot read library tracks: no such table: PerformanceData");
  // The records are counted before the failing statement, so the log ends with the announcement of
  // one record and has no report for a row.
  EXPECT_EQ(log.reports(), (std::vector<StageReport>{{Stage::Preparing, 0, 0}, {Stage::Scanning, 0, 1}}));
}

TEST_P(CatalogOnEverySchema, AMediaRootGoneSinceTheOpenFailsBeforeReading) {
  auto& lib = library();
  add_local({.title = "t", .artist = "a"}, "a.mp3");
  // The load() helper cannot be used here: the folders must move after the database has been
  // opened and before the catalog is read.
  lib.close();
  auto connection = open_read_only(lib.main_database());
  ASSERT_TRUE(connection.ok());
  // The open database stays readable; its folders have moved away.
  fs::rename(lib.root(), lib.root().string() + "-moved");
  ProgressLog log;
  const auto catalog = load_catalog_tracks(*connection, log.sink());
  // Moved back before the first assertion on the catalog, since a failing ASSERT leaves the test
  // at once and would skip this.
  fs::rename(lib.root().string() + "-moved", lib.root());
  ASSERT_FALSE(catalog.ok());
  EXPECT_EQ(catalog.error().message, "Cannot resolve media root.");
  EXPECT_EQ(log.reports(), (std::vector<StageReport>{{Stage::Preparing, 0, 0}}));
}

// A schema added here runs through every TEST_P above. Check two places that treat schemas
// differently: the affinity flag in the last-played test, and the choice between DROP VIEW and
// DROP TABLE.
INSTANTIATE_TEST_SUITE_P(Schemas, CatalogOnEverySchema,
                         ::testing::Values(EngineSchema::Minimal, EngineSchema::V3_0_2, EngineSchema::V3_0_1,
                                           EngineSchema::V2_21_2),
                         testing::schema_test_name);

// Odd rows that only a constraint-free database can hold.
class CatalogOnTheMinimalSubset : public ::testing::Test {
 protected:
  // Unlike the helper of the parameterized fixture, this one leaves an unset file name unset.
  std::int64_t add_local(TrackSpec spec, const std::string& file_name) {
    library_.write_file(fs::path("Music") / file_name, "audio bytes");
    if (!spec.path) spec.path = "../Music/" + file_name;
    return library_.add_track(spec);
  }
  // The qualified name is needed because this member hides the function of the same name, which
  // takes the library and the log.
  Result<TrackCatalog> load() { return vaskel::library::load(library_, log_); }

  EngineLibrary library_{EngineSchema::Minimal};
  // Serves a single load, since reports are compared as a whole. A test that loads several
  // libraries makes a new log for each.
  ProgressLog log_;
};

TEST_F(CatalogOnTheMinimalSubset, ThreeRowsReportBeforeEachRowAndAtTheEnd) {
  for (const std::string name : {"a", "b", "c"}) add_local({.title = name, .artist = name}, name + ".mp3");
  ASSERT_TRUE(load().ok());
  // Written out in full and not taken from scanning_reports, so this also checks that helper:
  // three rows make six reports.
  EXPECT_EQ(log_.reports(), (std::vector<StageReport>{{Stage::Preparing, 0, 0},
                                                      {Stage::Scanning, 0, 3},
                                                      {Stage::Scanning, 0, 3},
                                                      {Stage::Scanning, 1, 3},
                                                      {Stage::Scanning, 2, 3},
                                                      {Stage::Scanning, 3, 3}}));
}

TEST_F(CatalogOnTheMinimalSubset, RowsWithoutAnOriginAreNotRecords) {
  const auto a = add_local({.title = "a", .artist = "a"}, "a.mp3");
  const auto b = add_local({.title = "b", .artist = "b"}, "b.mp3");
  add_local({.title = "c", .artist = "c"}, "c.mp3");
  // Either half of the origin missing is enough: of three rows only c is a record, and the
  // counters and the progress total both leave out the other two.
  library_.db().run("UPDATE Track SET originTrackId = NULL WHERE id = ?", {a});
  library_.db().run("UPDATE Track SET originDatabaseUuid = NULL WHERE id = ?", {b});
  const auto catalog = load();
  ASSERT_TRUE(catalog.ok()) << catalog.error().message;
  EXPECT_EQ(catalog->total_records, 1u);
  EXPECT_EQ(catalog->eligible_tracks, 1u);
  EXPECT_EQ(log_.reports(), scanning_reports(1));
}

// Four rows with two path texts: the shared file is kept twice but listed once, and the missing
// one counts twice as unavailable and is not listed.
TEST_F(CatalogOnTheMinimalSubset, RowsSharingAPathTextShareOneResolution) {
  add_local({.title = "a", .artist = "a", .path = "../Music/shared.mp3"}, "shared.mp3");
  add_local({.title = "b", .artist = "b", .path = "../Music/shared.mp3"}, "shared.mp3");
  library_.add_track({.title = "c", .artist = "c", .path = "../Music/gone.mp3"});
  library_.add_track({.title = "d", .artist = "d", .path = "../Music/gone.mp3"});
  const auto catalog = load();
  ASSERT_TRUE(catalog.ok()) << catalog.error().message;
  EXPECT_EQ(catalog->eligible_tracks, 2u);
  EXPECT_EQ(catalog->excluded_unavailable, 2u);
  EXPECT_EQ(catalog->resolved_files,
            (ResolvedFiles{{"../Music/shared.mp3", fs::canonical(library_.root() / "Music/shared.mp3")}}));
}

TEST_F(CatalogOnTheMinimalSubset, AStreamingSourceWinsOverEverythingElse) {
  // Spaces around a source name do not matter, and a source of nothing but spaces is no source, so
  // b is kept. A path with a streaming scheme is enough on its own, even though c.mp3 exists.
  add_local({.title = "a", .artist = "a", .streaming_source = " beatport ", .is_available = 0}, "a.mp3");
  add_local({.title = "b", .artist = "b", .streaming_source = "   "}, "b.mp3");
  add_local({.title = "c", .artist = "c", .path = "TIDAL:tracks:1"}, "c.mp3");
  const auto catalog = load();
  ASSERT_TRUE(catalog.ok()) << catalog.error().message;
  EXPECT_EQ(catalog->excluded_streaming, 2u);
  ASSERT_EQ(catalog->tracks.size(), 1u);
  EXPECT_EQ(catalog->tracks[0].title, "b");
}

TEST_F(CatalogOnTheMinimalSubset, DatabaseFailuresEndTheLoadWithTheirMessage) {
  struct Case {
    std::string name;
    std::string damage;
    std::string message;
    std::vector<StageReport> reports;
  };
  // These two lists tell how far a load came: the first ends after the count, before any row was
  // reached; the second has one more report, made just before the damaged row was examined.
  const std::vector<StageReport> counted = {{Stage::Preparing, 0, 0}, {Stage::Scanning, 0, 1}};
  // The failure comes from SQLite while it fetches the row, before the row is reported, so the two
  // cases one byte over kLongestReadValue end with the shorter list.
  const std::string kTooLong = "A value in the database is longer than any value Engine DJ stores: string or blob too big";
  const std::vector<StageReport> at_row = {
      {Stage::Preparing, 0, 0}, {Stage::Scanning, 0, 1}, {Stage::Scanning, 0, 1}};
  // The index in a message is the column's place in its statement, counted from 0, and the name is
  // the expression as written there. Moving or rewording a column of the catalog statement changes
  // these texts.
  const Case cases[] = {
      {"an empty Information table", "DELETE FROM Information", "Query returned no rows", counted},
      {"a NULL library uuid", "UPDATE Information SET uuid = NULL",
       "Invalid column type Null at index: 0, name: uuid", counted},
      {"a library uuid that is a number", "UPDATE Information SET uuid = 5",
       "Invalid column type Integer at index: 0, name: uuid", counted},
      {"no Track table", "DROP TABLE Track", "no such table: Track", {{Stage::Preparing, 0, 0}}},
      {"a missing Track column", "ALTER TABLE Track DROP COLUMN uri",
       "Cannot read library tracks: no such column: uri", counted},
      {"an origin id that is text", "UPDATE Track SET originTrackId = 'x'",
       "Invalid column type Text at index: 2, name: originTrackId", at_row},
      {"an origin uuid that is a number", "UPDATE Track SET originDatabaseUuid = 12",
       "Invalid column type Integer at index: 1, name: originDatabaseUuid", at_row},
      {"a path that is not UTF-8", "UPDATE Track SET path = CAST(X'FF' AS TEXT)",
       "Invalid UTF-8 text at index: 7, name: COALESCE(path,'')", at_row},
      {"isAvailable as text", "UPDATE Track SET isAvailable = '1'",
       "Invalid column type Text at index: 11, name: COALESCE(isAvailable,0)", at_row},
      {"an artist that is a number", "UPDATE Track SET artist = 7",
       "Invalid column type Integer at index: 3, name: COALESCE(artist,'')", at_row},
      {"quickCues as text", "UPDATE PerformanceData SET quickCues = 'cues'",
       "Invalid column type Text at index: 8, name: quickCues", at_row},
      {"an artist longer than any Engine DJ stores",
       "UPDATE Track SET artist = printf('%.*c', " + std::to_string(kLongestReadValue + 1) + ", 'a')",
       kTooLong, counted},
      {"a hot-cue blob longer than any Engine DJ stores",
       "UPDATE PerformanceData SET quickCues = zeroblob(" + std::to_string(kLongestReadValue + 1) + ")", kTooLong,
       counted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A library for each case, because a dropped table or column would carry over into the next.
    EngineLibrary library(EngineSchema::Minimal);
    library.write_file("Music/a.mp3", "audio bytes");
    const auto id = library.add_track({.title = "a", .artist = "a", .path = "../Music/a.mp3"});
    // Creates the PerformanceData row. Without it the two cases that update quickCues would change
    // nothing and the load would succeed.
    library.set_quick_cues(id, {});
    library.db().exec(c.damage);
    ProgressLog log;
    const auto catalog = vaskel::library::load(library, log);
    ASSERT_FALSE(catalog.ok());
    EXPECT_EQ(catalog.error().message, c.message);
    EXPECT_EQ(log.reports(), c.reports);
  }
}

TEST_F(CatalogOnTheMinimalSubset, ColumnsOfTracksLeftOutAreNotExamined) {
  add_local({.title = "streaming", .artist = "a", .streaming_source = "tidal"}, "a.mp3");
  add_local({.title = "unavailable", .artist = "b", .is_available = 0}, "b.mp3");
  // Each of these values would fail the load in a kept track, as a number for an artist does in
  // the table above. Here both rows are left out before those columns matter.
  library_.db().exec("UPDATE Track SET artist = 7, album = X'00'");
  library_.db().exec("INSERT INTO PerformanceData (trackId, quickCues) SELECT id, 'text' FROM Track");
  library_.db().exec("UPDATE Track SET timeLastPlayed = X'01'");
  const auto catalog = load();
  ASSERT_TRUE(catalog.ok()) << catalog.error().message;
  EXPECT_EQ(catalog->excluded_streaming, 1u);
  EXPECT_EQ(catalog->excluded_unavailable, 1u);
}

// Files are checked on several threads, many records ahead of the one
// being settled: a catalog far longer than that must keep its rows in the
// statement's order with their counts, make its reports in order, and fail
// at the first kept track that cannot be read, exactly where reading the
// records one by one would.
class LongCatalog : public CatalogOnTheMinimalSubset {
 protected:
  static constexpr int kTracks = 3000;
  static constexpr int kUnreadable = 2344;  // a kept track's artist that is a number, once damaged

  // Adds the rows and works out beside them which titles must be kept, by the same rules:
  // available, not streaming, file present.
  void SetUp() override {
    // One transaction for all rows; otherwise SQLite would commit each of the 3000 inserts
    // separately.
    library_.db().exec("BEGIN");
    std::vector<std::pair<std::string, std::string>> kept;  // artist and title
    for (int i = 0; i < kTracks; ++i) {
      const std::string name = fill_name(i);
      TrackSpec spec{.title = name, .artist = artist_of(i)};
      if (i % 11 == 0) spec.is_available = 0;
      if (i % 13 == 0) spec.streaming_source = "tidal";
      if (i % 17 == 0) spec.path = "../Music/shared.mp3";  // one file for all of them
      // This replaces the row prepared above, so its flags are lost: 91 is a multiple of 7 and 13
      // but counts as a missing file, not as streaming. Its artist is the name, whatever artist_of
      // says.
      if (i % 7 == 0) {
        library_.add_track({.title = name, .artist = name, .path = "../Music/missing-" + name + ".mp3"});
        continue;
      }
      add_local(spec, spec.path ? "shared.mp3" : name + ".mp3");
      if (!spec.is_available.value_or(0) || spec.streaming_source) continue;
      kept.emplace_back(*spec.artist, name);
    }
    library_.db().exec("COMMIT");
    // Pairs compare by artist and then title, byte by byte like SQLite's default collation. The
    // titles are all different, so the statement's later keys are not needed.
    std::sort(kept.begin(), kept.end());  // the statement's order
    for (auto& [artist, title] : kept) expected_.push_back(std::move(title));
  }
  // Called from SetUp and not from a constructor, where a virtual call would not reach the
  // override of the derived fixture.
  virtual std::string artist_of(int i) const { return fill_name(i); }
  static std::string fill_name(int i) {
    std::string digits = std::to_string(i);
    // Padding to five digits makes text order equal number order: 42 becomes t00042. The index
    // must stay below 100000, because with a sixth digit the unsigned subtraction would wrap.
    return "t" + std::string(5 - digits.size(), '0') + digits;
  }

  void expect_rows_in_order_with_every_report() {
    const auto catalog = load();
    ASSERT_TRUE(catalog.ok()) << catalog.error().message;
    std::vector<std::string> titles;
    for (const CatalogTrack& track : catalog->tracks) titles.emplace_back(track.title);
    EXPECT_EQ(titles, expected_);
    EXPECT_EQ(catalog->total_records, static_cast<std::uint64_t>(kTracks));
    // Each record must land in exactly one of the three counts.
    EXPECT_EQ(catalog->excluded_streaming + catalog->excluded_unavailable + catalog->eligible_tracks,
              static_cast<std::uint64_t>(kTracks));
    EXPECT_EQ(log_.reports(), scanning_reports(kTracks));
  }

  std::vector<std::string> expected_;  // the kept tracks' titles, in order
};

TEST_F(LongCatalog, KeepsTheRowsOrderAndReportsAsIfReadOneByOne) { expect_rows_in_order_with_every_report(); }

// The same with few artists of many tracks each, all files in one folder.
class LongCatalogOfFewArtists : public LongCatalog {
 protected:
  // Neighbouring rows of the table have different artists, so the catalog must gather each
  // artist's tracks from all over it. Multiples of 7 have no file, which leaves artists 1 to 6
  // among the kept tracks.
  std::string artist_of(int i) const override { return "artist " + std::to_string(i % 7); }
};

TEST_F(LongCatalogOfFewArtists, KeepsTheRowsOrderAndReportsAsIfReadOneByOne) {
  expect_rows_in_order_with_every_report();
}

TEST_F(LongCatalog, FailsAtTheFirstKeptTrackThatCannotBeRead) {
  // These hold as long as the chosen row is a kept one: 2344 leaves 6, 1 and 4. Another number
  // must pass them too, or its damage would not be examined.
  ASSERT_NE(kUnreadable % 7, 0);
  ASSERT_NE(kUnreadable % 11, 0);
  ASSERT_NE(kUnreadable % 13, 0);
  // Albums that are numbers: the kept track's fails the load; the one of
  // a track whose file is missing, just before it, is never examined, and
  // those after it in the statement's order fail later. The first kept
  // track in the table, moved to the end of the statement's order, fails
  // first as read but last in that order.
  library_.db().run("UPDATE Track SET album = 7 WHERE title = ?", {fill_name(kUnreadable)});
  library_.db().run("UPDATE Track SET album = 7 WHERE title = ?", {fill_name(2338)});
  library_.db().run("UPDATE Track SET album = 8 WHERE title > ?", {fill_name(kUnreadable)});
  // The damaged column is filename here and album elsewhere, so the message tells whether the
  // first failure in the table or the first in the statement's order was returned.
  library_.db().run("UPDATE Track SET artist = 'zzz', filename = 5 WHERE title = ?", {fill_name(1)});
  const auto catalog = load();
  ASSERT_FALSE(catalog.ok());
  EXPECT_EQ(catalog.error().message, "Invalid column type Integer at index: 6, name: COALESCE(album,'')");
  // 3002 of the usual 3003 reports. A later row could still hold a failure that sorts earlier, so
  // the error is settled only after the last record.
  std::vector<StageReport> reports = scanning_reports(kTracks);
  reports.pop_back();  // every record read and reported, but no end
  EXPECT_EQ(log_.reports(), reports);
}

TEST(Catalog, AConnectionWithoutADatabaseFileHasNoLibrary) {
  sqlite3* handle = nullptr;
  // An in-memory database has no file name from which a library folder could be found, so the load
  // ends after Preparing, before anything is counted.
  ASSERT_EQ(sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const Connection connection(handle);
  ProgressLog log;
  const auto catalog = load_catalog_tracks(connection, log.sink());
  ASSERT_FALSE(catalog.ok());
  EXPECT_EQ(catalog.error().message, "Cannot resolve the current library path.");
  EXPECT_EQ(log.reports(), (std::vector<StageReport>{{Stage::Preparing, 0, 0}}));
}

}  // namespace
}  // namespace vaskel::library
