// The catalog is read in the table's order and put in the catalog
// statement's order by the loader: it must come out exactly as SQLite's own
// ORDER BY gives it, whatever the texts, NULLs, ties and collations, and a
// load with several unreadable records must fail with the one that order
// meets first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/catalog.hpp"
#include "library/read_only.hpp"
#include "support/engine_library.hpp"
#include "support/progress_log.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::library {
namespace {

using testing::EngineLibrary;
using testing::EngineSchema;
using testing::ProgressLog;
using testing::SqlValue;
using testing::TrackSpec;

constexpr std::string_view kOrderSql =
    "SELECT originDatabaseUuid || '/' || originTrackId FROM Track WHERE originDatabaseUuid IS NOT NULL AND originTrackId IS NOT NULL "
    "ORDER BY Track.artist,Track.title,Track.path,Track.originTrackId";

// Texts that byte order, case, length, trailing spaces and multi-byte
// characters tell apart, or do not.
const std::vector<std::optional<std::string>> kArtists = {
    std::nullopt, "", "a", "A", "ab", "Ab ", "ab  ", "abc", "b", "B", "\xC3\xA4", "a\xC3\xA4", "Zz", "z"};
const std::vector<std::optional<std::string>> kTitles = {std::nullopt, "", "x", "X", "x ", "xy", "Xy", "\xC3\xBC", "y"};

Result<TrackCatalog> load(EngineLibrary& library) {
  library.close();
  auto connection = open_read_only(library.main_database());
  if (!connection) return std::move(connection).error();
  ProgressLog log;
  return load_catalog_tracks(*connection, log.sink());
}

// Tracks of every artist and title pairing, added in an order unlike the
// statement's, some of them sharing an artist, a title and a file name
// prefix with others, with origin ids that do not follow the table's order.
void add_mixed_tracks(EngineLibrary& library) {
  library.db().exec("BEGIN");
  int added = 0;
  for (std::size_t a = kArtists.size(); a-- > 0;) {
    for (std::size_t t = 0; t < kTitles.size(); ++t) {
      const std::size_t copies = (a + t) % 3 == 0 ? 2 : 1;
      for (std::size_t copy = 0; copy < copies; ++copy, ++added) {
        const std::string name = "f" + std::to_string((added * 37) % 1000) + "-" + std::to_string(added);
        library.write_file("Music/" + name + ".mp3", "audio bytes");
        library.add_track({.title = kTitles[t],
                           .artist = kArtists[a],
                           .filename = name + ".mp3",
                           .path = "../Music/" + name + ".mp3",
                           .origin_track_id = 10'000 - (added * 7919) % 5000});
      }
    }
  }
  library.db().exec("COMMIT");
}

// Each track as its origin, "uuid/id".
std::vector<std::string> sqlite_order(EngineLibrary& library) {
  std::vector<std::string> origins;
  for (const SqlValue& value : library.db().column(kOrderSql)) origins.push_back(std::get<std::string>(value));
  return origins;
}

std::vector<std::string> catalog_order(const TrackCatalog& catalog) {
  std::vector<std::string> origins;
  for (const CatalogTrack& track : catalog.tracks) {
    origins.push_back(std::string(track.database_uuid) + "/" + std::to_string(track.origin_track_id));
  }
  return origins;
}

class CatalogOrder : public ::testing::TestWithParam<EngineSchema> {
 protected:
  void SetUp() override {
    library_.emplace(GetParam());
  }
  std::optional<EngineLibrary> library_;
};

TEST_P(CatalogOrder, IsTheStatementsOwnOrder) {
  add_mixed_tracks(*library_);
  const std::vector<std::string> expected = sqlite_order(*library_);
  const auto catalog = load(*library_);
  ASSERT_TRUE(catalog.ok()) << catalog.error().message;
  ASSERT_EQ(catalog->tracks.size(), expected.size());
  EXPECT_EQ(catalog_order(*catalog), expected);
}

INSTANTIATE_TEST_SUITE_P(Schemas, CatalogOrder,
                         ::testing::Values(EngineSchema::Minimal, EngineSchema::V3_0_2, EngineSchema::V3_0_1,
                                           EngineSchema::V2_21_2),
                         testing::schema_test_name);

// Columns declared with SQLite's other built-in collations order as they
// say; rows equal in all four keys (one file named by two origins) keep the
// table's order.
TEST(CatalogOrderOfCollations, FollowsTheColumnsDeclaredCollations) {
  for (const std::string collations : {"artist COLLATE NOCASE, title COLLATE RTRIM, album, filename, path",
                                       "artist COLLATE RTRIM, title COLLATE NOCASE, album, filename, "
                                       "path COLLATE NOCASE"}) {
    SCOPED_TRACE(collations);
    EngineLibrary library(EngineSchema::Minimal);
    library.db().exec("DROP TABLE Track");
    library.db().exec("CREATE TABLE Track (id INTEGER PRIMARY KEY AUTOINCREMENT, originDatabaseUuid, originTrackId, " +
                      collations + ", length, streamingSource, uri, isAvailable, timeLastPlayed)");
    add_mixed_tracks(library);
    library.write_file("Music/Shared.mp3", "audio bytes");
    for (const std::string uuid : {"b-uuid", "a-uuid", "c-uuid"}) {
      library.add_track({.title = "x", .artist = "a", .path = "../Music/Shared.mp3", .origin_database_uuid = uuid,
                         .origin_track_id = 1});
    }
    const std::vector<std::string> expected = sqlite_order(library);
    const auto catalog = load(library);
    ASSERT_TRUE(catalog.ok()) << catalog.error().message;
    EXPECT_EQ(catalog_order(*catalog), expected);
  }
}

// Kept tracks whose artist cannot be read as text, added in the order
// given: the failure is that of the one the statement's order meets first
// (numbers by value before texts, texts before blobs), not the first read.
TEST(CatalogOrderOfFailures, TheFirstInTheStatementsOrderFailsTheLoad) {
  struct Case {
    std::string name;
    std::vector<std::string> artists;  // SQL literals
    std::string message;
  };
  const Case cases[] = {
      {"a blob after a number", {"X'01'", "7"}, "Invalid column type Integer at index: 3, name: COALESCE(artist,'')"},
      {"a smaller real after an integer", {"3", "2.5"}, "Invalid column type Real at index: 3, name: COALESCE(artist,'')"},
      {"a larger real after an integer", {"2.5", "3"}, "Invalid column type Real at index: 3, name: COALESCE(artist,'')"},
      {"a number after a blob", {"X'00'", "-1"}, "Invalid column type Integer at index: 3, name: COALESCE(artist,'')"},
      {"a readable text before a blob", {"X'00'", "'zzz'"}, "Invalid column type Blob at index: 3, name: COALESCE(artist,'')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineLibrary library(EngineSchema::Minimal);
    for (std::size_t i = 0; i < c.artists.size(); ++i) {
      const std::string name = "t" + std::to_string(i);
      library.write_file("Music/" + name + ".mp3", "audio bytes");
      const std::int64_t id = library.add_track({.title = name, .artist = "", .path = "../Music/" + name + ".mp3"});
      library.db().run("UPDATE Track SET artist = " + c.artists[i] + " WHERE id = ?", {id});
    }
    // A kept track whose album cannot be read, sorting after all of them.
    library.write_file("Music/last.mp3", "audio bytes");
    const std::int64_t last = library.add_track({.title = "t", .artist = "", .path = "../Music/last.mp3"});
    library.db().run("UPDATE Track SET artist = X'FFFF', album = 1 WHERE id = ?", {last});
    const auto catalog = load(library);
    ASSERT_FALSE(catalog.ok());
    EXPECT_EQ(catalog.error().message, c.message);
  }
}

}  // namespace
}  // namespace vaskel::library
