// The track table of one playlist as the page loads it: through the command
// table, answered as JSON, on libraries made by the test in the real 3.0.2
// schema and in the minimal subset.
#include "library/playlist_tracks.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "support/engine_library.hpp"
#include "support/fixture_files.hpp"
#include "support/test_host.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::EngineSchema;
using testing::RecordedAnswer;
using testing::TestHost;
using Ids = std::vector<std::int64_t>;

RecordedAnswer tracks_of(const fs::path& root, std::int64_t playlist_id) {
  TestHost host;
  return host.invoke("load_playlist_tracks", {{"root", root.string()}, {"playlistId", playlist_id}});
}

std::string rejection(std::string_view message) { return OrderedJson(message).dump(); }

// The entity ids of a resolved answer, in its order.
Ids entity_ids(const RecordedAnswer& answer) {
  Ids ids;
  if (!answer.resolved) return ids;
  for (const auto& track : nlohmann::json::parse(answer.json)) ids.push_back(track["entityId"]);
  return ids;
}

void for_each_schema(const std::function<void(EngineSchema)>& check) {
  for (const EngineSchema schema : {EngineSchema::V3_0_2, EngineSchema::Minimal}) {
    SCOPED_TRACE(schema == EngineSchema::Minimal ? "minimal subset" : "real 3.0.2 schema");
    check(schema);
  }
}

// An entry with a chosen id and link, as a damaged or older library holds it.
void add_entry(EngineLibrary& library, std::int64_t id, std::int64_t playlist, std::int64_t track,
               std::int64_t next) {
  const auto [uuid, origin] = library.origin_of(track);
  library.db().run(
      "INSERT INTO PlaylistEntity (id, listId, trackId, databaseUuid, nextEntityId, "
      "membershipReference) VALUES (?, ?, ?, ?, ?, 0)",
      {id, playlist, origin, uuid, next});
}

TEST(PlaylistTracks, ListsEveryFieldOfTheAvailableEntries) {
  for_each_schema([](EngineSchema schema) {
    EngineLibrary library(schema);
    const auto full = library.add_track({.title = "Strobe",
                                         .artist = "deadmau5",
                                         .album = "For Lack of a Better Name",
                                         .path = "../Music/strobe.flac",
                                         .length = 637});
    const auto bare = library.add_track({.path = "file:///media/usb/x.mp3"});
    const auto playlist = library.add_playlist("Sunrise", 0, false);  // hidden: read all the same
    const auto entries = library.add_entries(playlist, {full, bare});
    const auto [uuid, full_origin] = library.origin_of(full);
    const auto bare_origin = library.origin_of(bare).second;
    library.close();

    const std::string expected =
        OrderedJson::array(
            {OrderedJson{{"entityId", entries[0]}, {"databaseUuid", uuid},
                         {"originTrackId", full_origin}, {"artist", "deadmau5"},
                         {"title", "Strobe"}, {"album", "For Lack of a Better Name"},
                         {"path", "../Music/strobe.flac"}, {"length", 637}, {"resolved", true}},
             OrderedJson{{"entityId", entries[1]}, {"databaseUuid", uuid},
                         {"originTrackId", bare_origin}, {"artist", nullptr}, {"title", nullptr},
                         {"album", nullptr}, {"path", "file:///media/usb/x.mp3"},
                         {"length", nullptr}, {"resolved", true}}})
            .dump();
    const RecordedAnswer answer = tracks_of(library.root(), playlist);
    EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(answer.json, expected);
  });
}

// Entries 30 -> 20 -> 10, one of them taken out of the list by its track.
TEST(PlaylistTracks, KeepsTheChainOrderOfTheListedEntries) {
  struct Case {
    std::string name;
    std::function<void(EngineLibrary&, std::int64_t track_of_20)> damage;
    Ids order;
  };
  const auto unavailable = [](std::int64_t entity) {
    return [entity](EngineLibrary& library, std::int64_t) {
      library.db().run(
          "UPDATE Track SET isAvailable = 0 WHERE originTrackId = "
          "(SELECT trackId FROM PlaylistEntity WHERE id = ?)",
          {entity});
    };
  };
  const Case cases[] = {
      {"all available", [](EngineLibrary&, std::int64_t) {}, {30, 20, 10}},
      {"a gap in the middle keeps the order around it", unavailable(20), {30, 10}},
      {"the head's track unavailable", unavailable(30), {20, 10}},
      {"the tail's track unavailable", unavailable(10), {30, 20}},
      {"a track missing from Track",
       [](EngineLibrary& library, std::int64_t track) {
         library.db().run("DELETE FROM Track WHERE id = ?", {track});
       },
       {30, 10}},
      {"an unlisted entry whose link is not an integer",
       [](EngineLibrary& library, std::int64_t track) {
         library.db().run("DELETE FROM Track WHERE id = ?", {track});
         library.db().run("UPDATE PlaylistEntity SET nextEntityId = NULL WHERE id = 20");
       },
       {10, 30}},
      {"a broken stored chain around a gap",
       [](EngineLibrary& library, std::int64_t track) {
         library.db().run("DELETE FROM Track WHERE id = ?", {track});
         library.db().run("UPDATE PlaylistEntity SET nextEntityId = 0 WHERE id = 30");
       },
       {10, 30}},
      {"a stored chain with two heads",
       [](EngineLibrary& library, std::int64_t) {
         library.db().run("UPDATE PlaylistEntity SET nextEntityId = 0 WHERE id = 30");
       },
       {10, 20, 30}},
      {"a stored cycle", [](EngineLibrary& library, std::int64_t) {
         library.db().run("UPDATE PlaylistEntity SET nextEntityId = 30 WHERE id = 10");
       },
       {10, 20, 30}},
      {"a dangling link ends the walk",
       [](EngineLibrary& library, std::int64_t) {
         library.db().run("UPDATE PlaylistEntity SET nextEntityId = 77 WHERE id = 10");
       },
       {30, 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for_each_schema([&](EngineSchema schema) {
      EngineLibrary library(schema);
      const auto t10 = library.add_track({.title = "Ten"});
      const auto t20 = library.add_track({.title = "Twenty"});
      const auto t30 = library.add_track({.title = "Thirty"});
      const auto playlist = library.add_playlist("Set");
      add_entry(library, 10, playlist, t10, 0);
      add_entry(library, 20, playlist, t20, 10);
      add_entry(library, 30, playlist, t30, 20);
      c.damage(library, t20);
      library.close();
      const RecordedAnswer answer = tracks_of(library.root(), playlist);
      EXPECT_TRUE(answer.resolved) << answer.json;
      EXPECT_EQ(entity_ids(answer), c.order);
    });
  }
}

TEST(PlaylistTracks, AnswersAnEmptyListForAPlaylistWithoutListedEntries) {
  for_each_schema([](EngineSchema schema) {
    EngineLibrary library(schema);
    const auto empty = library.add_playlist("Empty");
    const auto unavailable = library.add_playlist("Unavailable");
    library.add_entries(unavailable, {library.add_track({.is_available = 0}),
                                      library.add_track({.is_available = std::nullopt}),
                                      library.add_track({.is_available = 2})});
    library.close();
    EXPECT_EQ(tracks_of(library.root(), empty).json, "[]");
    EXPECT_EQ(tracks_of(library.root(), unavailable).json, "[]");
  });
}

// Only the constraint-free subset can hold two tracks with one origin.
TEST(PlaylistTracks, ListsAnEntryMatchingTwoTracksOnceWithTheLaterRow) {
  EngineLibrary library(EngineSchema::Minimal);
  const auto first = library.add_track({.title = "First"});
  const auto [uuid, origin] = library.origin_of(first);
  library.add_track({.title = "Second", .origin_database_uuid = uuid, .origin_track_id = origin});
  const auto playlist = library.add_playlist("Set");
  const auto entries = library.add_entries(playlist, {first});
  library.close();
  const RecordedAnswer answer = tracks_of(library.root(), playlist);
  EXPECT_EQ(answer.json, OrderedJson::array({OrderedJson{{"entityId", entries[0]},
                                                         {"databaseUuid", uuid},
                                                         {"originTrackId", origin},
                                                         {"artist", nullptr},
                                                         {"title", "Second"},
                                                         {"album", nullptr},
                                                         {"path", nullptr},
                                                         {"length", nullptr},
                                                         {"resolved", true}}})
                             .dump());
}

TEST(PlaylistTracks, FailsOnAPlaylistOrARowItCannotRead) {
  struct Case {
    std::string name;
    bool minimal_only;  // damage that the real schema's affinities rule out
    std::string damage;
    std::string message;
  };
  const Case cases[] = {
      {"a length stored as a real number", false, "UPDATE Track SET length = 1.5",
       "Cannot read playlist tracks: Invalid column type Real at index: 8, name: length"},
      {"an artist stored as a blob", false, "UPDATE Track SET artist = X'41'",
       "Cannot read playlist tracks: Invalid column type Blob at index: 4, name: artist"},
      {"a title that is not UTF-8", false, "UPDATE Track SET title = CAST(X'C3' AS TEXT)",
       "Cannot read playlist tracks: Invalid UTF-8 text at index: 5, name: title"},
      {"nextEntityId NULL", false, "UPDATE PlaylistEntity SET nextEntityId = NULL",
       "Cannot read playlist tracks: Invalid column type Null at index: 1, name: nextEntityId"},
      {"a path stored as a number", true, "UPDATE Track SET path = 7",
       "Cannot read playlist tracks: Invalid column type Integer at index: 7, name: path"},
      {"no Track table", false, "DROP TABLE Track",
       "Cannot read playlist tracks: no such table: Track"},
      {"no Playlist table", true, "DROP TABLE Playlist",
       "Cannot resolve the selected playlist: no such table: Playlist"},
      {"the playlist deleted", false, "DELETE FROM Playlist",
       "The selected playlist no longer exists."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for_each_schema([&](EngineSchema schema) {
      if (c.minimal_only && schema != EngineSchema::Minimal) return;
      EngineLibrary library(schema);
      const auto playlist = library.add_playlist("Set");
      library.add_entries(playlist, {library.add_track({.title = "One"})});
      library.db().exec(c.damage);
      library.close();
      const RecordedAnswer answer = tracks_of(library.root(), playlist);
      EXPECT_FALSE(answer.resolved);
      EXPECT_EQ(answer.json, rejection(c.message));
    });
  }
}

TEST(PlaylistTracks, FailsWhereTheLibraryOrThePlaylistIsMissing) {
  EngineLibrary library(EngineSchema::Minimal);
  const auto playlist = library.add_playlist("Set");
  library.close();
  EXPECT_EQ(tracks_of(library.root(), playlist + 1).json,
            rejection("The selected playlist no longer exists."));
  EXPECT_EQ(tracks_of(library.root() / "elsewhere", playlist).json,
            rejection("The selected drive no longer contains an Engine DJ library."));
  fs::rename(library.main_database(), library.database_file("hm.db"));
  EXPECT_EQ(tracks_of(library.root(), playlist).json,
            rejection("The selected Engine DJ library has no m.db."));
}

TEST(PlaylistTracks, FailsWhileAnotherProgramHoldsTheDatabase) {
  EngineLibrary library(EngineSchema::Minimal);
  const auto playlist = library.add_playlist("Set");
  library.db().exec("BEGIN EXCLUSIVE; UPDATE Playlist SET title = 'B'");
  const auto tracks = load_playlist_tracks(library.root(), playlist, std::chrono::milliseconds(50));
  ASSERT_FALSE(tracks);
  EXPECT_EQ(tracks.error().message, "Cannot resolve the selected playlist: database is locked");
  library.db().exec("ROLLBACK");
}

TEST(PlaylistTracks, RefusesAPlaylistIdThatIsNotASignedInteger) {
  TestHost host;
  const auto answer = host.invoke("load_playlist_tracks",
                                  nlohmann::json::parse(R"({"root": "r", "playlistId": 12.0})"));
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.json, rejection("invalid args `playlistId` for command "
                                   "`load_playlist_tracks`: invalid type: floating point `12.0`, "
                                   "expected i64"));
}

}  // namespace
}  // namespace vaskel::library
