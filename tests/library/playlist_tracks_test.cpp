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
using nlohmann::json;

// Each call makes its own TestHost, so no state passes from one request to the next. The arguments
// carry neither offset nor limit, which makes the command answer with a bare array of tracks
// instead of an object with a total.
RecordedAnswer tracks_of(const fs::path& root, std::int64_t playlist_id) {
  TestHost host;
  return host.invoke("load_playlist_tracks", {{"root", root.string()}, {"playlistId", playlist_id}});
}

// A rejected answer holds its message as a JSON string, quotes and escapes included. The expected
// text goes through the same encoder, so a message that contains quotes still compares equal to
// the raw answer.
std::string rejection(std::string_view message) { return OrderedJson(message).dump(); }

// The entity ids of a resolved answer, in its order.
Ids entity_ids(const RecordedAnswer& answer) {
  // A rejection gives an empty list here, the same as an empty playlist would. Callers that need
  // to tell them apart check `resolved` as well.
  Ids ids;
  if (!answer.resolved) return ids;
  for (const auto& track : nlohmann::json::parse(answer.json)) ids.push_back(track["entityId"]);
  return ids;
}

// Runs the check once per schema, with a trace that names the schema in a failure. A `return`
// inside the check leaves just that one run, and the loop goes on with the next schema.
void for_each_schema(const std::function<void(EngineSchema)>& check) {
  for (const EngineSchema schema : {EngineSchema::V3_0_2, EngineSchema::Minimal}) {
    SCOPED_TRACE(schema == EngineSchema::Minimal ? "minimal subset" : "real 3.0.2 schema");
    check(schema);
  }
}

// An entry with a chosen id and link, as a damaged or older library holds it.
void add_entry(EngineLibrary& library, std::int64_t id, std::int64_t playlist, std::int64_t track,
               std::int64_t next) {
  // An entry points to its track by the pair of database uuid and origin track id, not by
  // Track.id. The caller passes the row id, so it has to be translated first.
  const auto [uuid, origin] = library.origin_of(track);
  library.db().run(
      "INSERT INTO PlaylistEntity (id, listId, trackId, databaseUuid, nextEntityId, "
      "membershipReference) VALUES (?, ?, ?, ?, ?, 0)",
      {id, playlist, origin, uuid, next});
}

TEST(PlaylistTracks, ListsEveryFieldOfTheAvailableEntries) {
  for_each_schema([](EngineSchema schema) {
    EngineLibrary library(schema);
    // One track fills every text field and the length, the other has a path alone. Together they
    // show that a missing value is written as null and that its key is kept.
    const auto full = library.add_track({.title = "Strobe",
                                         .artist = "deadmau5",
                                         .album = "For Lack of a Better Name",
                                         .path = "../Music/strobe.flac",
                                         .length = 637});
    const auto bare = library.add_track({.path = "file:///media/usb/x.mp3"});
    const auto playlist = library.add_playlist("Sunrise", 0, false);  // hidden: read all the same
    const auto entries = library.add_entries(playlist, {full, bare});
    // The answer reports the origin id, which is a different column from the Track.id that
    // add_track returns, so both origins are looked up while the library is still open.
    const auto [uuid, full_origin] = library.origin_of(full);
    const auto bare_origin = library.origin_of(bare).second;
    library.close();

    // The comparison is between two strings, so the order of the keys counts as well as their
    // values. Reordering the fields of the answer breaks this test even when each value is right.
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
    // The playlist was added as hidden and is asked for by its id, so its visibility must not keep
    // its tracks from being listed.
    const RecordedAnswer answer = tracks_of(library.root(), playlist);
    EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(answer.json, expected);
  });
}

// Entries 30 -> 20 -> 10, one of them taken out of the list by its track.
TEST(PlaylistTracks, KeepsTheChainOrderOfTheListedEntries) {
  struct Case {
    std::string name;
    // Receives the library with its three entries in place and the Track.id of the track behind
    // entry 20. Damage aimed at another entry ignores that second argument.
    std::function<void(EngineLibrary&, std::int64_t track_of_20)> damage;
    Ids order;
  };
  // Builds a damage step for one entry. The inner lambda copies the entity id, because it runs
  // long after this call has returned. The update reaches the track through the entry's trackId,
  // which holds an origin id and so is matched with originTrackId.
  const auto unavailable = [](std::int64_t entity) {
    return [entity](EngineLibrary& library, std::int64_t) {
      library.db().run(
          "UPDATE Track SET isAvailable = 0 WHERE originTrackId = "
          "(SELECT trackId FROM PlaylistEntity WHERE id = ?)",
          {entity});
    };
  };
  // Order is settled on the stored links before unlisted entries drop out: 30->20->10 is walked
  // whole, and removing 20 then leaves 30, 10. Where the links do not have exactly one head, the
  // entries come in ascending id order instead.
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
         // With a NULL link entry 20 takes no part in the chain. That leaves 30->20 pointing at
         // nothing and 10->0 named by nobody, so 30 and 10 are both heads and the result falls
         // back to ascending ids: 10, 30.
         library.db().run("DELETE FROM Track WHERE id = ?", {track});
         library.db().run("UPDATE PlaylistEntity SET nextEntityId = NULL WHERE id = 20");
       },
       {10, 30}},
      {"a broken stored chain around a gap",
       [](EngineLibrary& library, std::int64_t track) {
         // Entry 20 still counts in the chain although its track is gone. With 30->0 and 20->10->0
         // there are two heads, 30 and 20, so the ids are taken in ascending order and 20 is then
         // left out.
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
         // Now 10->30->20->10, so each entry is named by another and none can start the walk.
         // Without a head the order is by ascending id.
         library.db().run("UPDATE PlaylistEntity SET nextEntityId = 30 WHERE id = 10");
       },
       {10, 20, 30}},
      {"a dangling link ends the walk",
       [](EngineLibrary& library, std::int64_t) {
         // Entry 30 is still the only head, so the walk takes 30, 20, 10 and stops at 77, which is
         // not in the list. A bad last link alone does not cause the fallback to id order.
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
      // The ids rise while the chain runs the other way, from 30 down to 10. A result sorted by id
      // or by insertion therefore cannot pass for the chain order.
      add_entry(library, 10, playlist, t10, 0);
      add_entry(library, 20, playlist, t20, 10);
      add_entry(library, 30, playlist, t30, 20);
      // The damage has to come after the inserts, since its updates and deletes work on rows that
      // must already exist.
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
    // Only an isAvailable of 1 lists an entry. Zero, NULL and even 2 leave it out, so a plain test
    // for a nonzero value would wrongly list the third track.
    library.add_entries(unavailable, {library.add_track({.is_available = 0}),
                                      library.add_track({.is_available = std::nullopt}),
                                      library.add_track({.is_available = 2})});
    library.close();
    // Having nothing to list is a success with an empty array, whether the playlist has no entries
    // or just unavailable ones. It differs from the rejection given for a playlist that does not
    // exist.
    EXPECT_EQ(tracks_of(library.root(), empty).json, "[]");
    EXPECT_EQ(tracks_of(library.root(), unavailable).json, "[]");
  });
}

// Only the constraint-free subset can hold two tracks with one origin.
TEST(PlaylistTracks, ListsAnEntryMatchingTwoTracksOnceWithTheLaterRow) {
  EngineLibrary library(EngineSchema::Minimal);
  const auto first = library.add_track({.title = "First"});
  const auto [uuid, origin] = library.origin_of(first);
  // The second track repeats the uuid and origin id of the first, so the one entry matches two
  // Track rows.
  library.add_track({.title = "Second", .origin_database_uuid = uuid, .origin_track_id = origin});
  const auto playlist = library.add_playlist("Set");
  // The entry is added for the first track, yet the title "Second" is expected: the entry stores
  // only the shared pair, and the later matching row supplies the fields. The answer must still
  // hold one element, not one per match.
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
  // SQLite keeps 1.5 as a real even in an integer column, because converting it would lose the
  // fraction, and it keeps a blob in a text column. A 7 written to a text column becomes '7', so
  // that case needs the minimal schema. X'C3' is the first byte of a two-byte UTF-8 character with
  // its second byte missing.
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
      // Leaves this schema's run only; the case still runs on the minimal one.
      if (c.minimal_only && schema != EngineSchema::Minimal) return;
      EngineLibrary library(schema);
      const auto playlist = library.add_playlist("Set");
      // The single listed entry gives the damage a row to hit. Without it the column errors could
      // not arise, because no value would be read.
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
  // Only one playlist was added, so the next id belongs to none. The library itself is intact
  // here, which shows that the playlist gets its own message.
  EXPECT_EQ(tracks_of(library.root(), playlist + 1).json,
            rejection("The selected playlist no longer exists."));
  EXPECT_EQ(tracks_of(library.root() / "elsewhere", playlist).json,
            rejection("The selected drive no longer contains an Engine DJ library."));
  // Renaming keeps the library's folder in place and takes away only its main database, so the
  // message differs from that of a folder without any library. It comes last because the first
  // request needs the database.
  fs::rename(library.main_database(), library.database_file("hm.db"));
  EXPECT_EQ(tracks_of(library.root(), playlist).json,
            rejection("The selected Engine DJ library has no m.db."));
}

TEST(PlaylistTracks, FailsWhileAnotherProgramHoldsTheDatabase) {
  EngineLibrary library(EngineSchema::Minimal);
  const auto playlist = library.add_playlist("Set");
  // The library stays open on purpose, with its transaction unfinished. An exclusive transaction
  // under SQLite's rollback journal keeps out readers too, so the load cannot read even the
  // playlist row.
  library.db().exec("BEGIN EXCLUSIVE; UPDATE Playlist SET title = 'B'");
  // Called directly instead of through the command table, so that a wait of 50 milliseconds can be
  // passed for the lock.
  const auto tracks = load_playlist_tracks(library.root(), playlist, std::chrono::milliseconds(50));
  ASSERT_FALSE(tracks);
  EXPECT_EQ(tracks.error().message, "Cannot resolve the selected playlist: database is locked");
  library.db().exec("ROLLBACK");
}

TEST(PlaylistTracks, RefusesAPlaylistIdThatIsNotASignedInteger) {
  TestHost host;
  // The arguments are parsed from text so that 12.0 stays a floating point number, which is
  // refused although its value is whole. No library was made at "r", yet the message is about the
  // id, so arguments are checked before the drive is looked at.
  const auto answer = host.invoke("load_playlist_tracks",
                                  nlohmann::json::parse(R"({"root": "r", "playlistId": 12.0})"));
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.json, rejection("invalid args `playlistId` for command "
                                   "`load_playlist_tracks`: invalid type: floating point `12.0`, "
                                   "expected i64"));
}

// One range of the same table, as the page asks for the rows near its view,
// on each of Engine DJ's schemas and the minimal subset, against the whole
// list the same library answers.
constexpr EngineSchema kSchemas[] = {EngineSchema::Minimal, EngineSchema::V2_21_2, EngineSchema::V3_0_1,
                                     EngineSchema::V3_0_2};

// Takes the range by value and adds the root and playlist to that copy. The range's own keys go
// through untouched, so a test can leave one out or give it the wrong type; an empty object asks
// for the whole list.
RecordedAnswer invoke_with(const fs::path& root, std::int64_t playlist, json range) {
  TestHost host;
  range["root"] = root.string();
  range["playlistId"] = playlist;
  return host.invoke("load_playlist_tracks", range);
}

// For ranges that must succeed. A rejection is reported here with its text, and null is returned
// so that the message is not mistaken for a range.
json range_of(const fs::path& root, std::int64_t playlist, std::uint64_t offset, std::uint64_t limit) {
  const RecordedAnswer answer = invoke_with(root, playlist, {{"offset", offset}, {"limit", limit}});
  EXPECT_TRUE(answer.resolved) << answer.json;
  return answer.resolved ? json::parse(answer.json) : json();
}

Ids ids_of(const json& tracks) {
  Ids ids;
  for (const auto& track : tracks) ids.push_back(track["entityId"]);
  return ids;
}

// Entries 70 -> 60 -> ... -> 10, the track of 40 unavailable: six listed.
struct SevenEntries {
  // The entry ids are fixed at 10 to 70, but the playlist and track ids are whatever the library
  // assigned, so they are handed back to the tests.
  std::int64_t playlist = 0;
  std::vector<std::int64_t> tracks;  // of entries 10, 20, ... 70
};

SevenEntries add_seven_entries(EngineLibrary& library) {
  SevenEntries made;
  made.playlist = library.add_playlist("Set");
  for (int n = 1; n <= 7; ++n) {
    made.tracks.push_back(library.add_track({.title = "Track " + std::to_string(n * 10),
                                             .artist = "Artist",
                                             .is_available = n == 4 ? 0 : 1}));
  }
  // The links go from each entry to the one ten lower: entry 50 gets 40, and entry 10 gets 0,
  // which ends the chain. The track of entry n * 10 is at index n - 1.
  for (int n = 1; n <= 7; ++n) add_entry(library, n * 10, made.playlist, made.tracks[n - 1], n == 1 ? 0 : (n - 1) * 10);
  return made;
}

// Runs `check` on the root and playlist of a library of seven entries in
// each schema, after each case's `damage` (SQL; none when empty).
template <class Cases, class Check>
void for_each_damaged_library(const Cases& cases, Check check) {
  // Each case gets a library of its own in each schema, so damage never carries over. The case is
  // handed to the check too, which lets a test add fields beyond the name and damage needed here.
  for (const EngineSchema schema : kSchemas) {
    SCOPED_TRACE(testing::schema_version_text(schema));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EngineLibrary library(schema);
      const SevenEntries made = add_seven_entries(library);
      if (!c.damage.empty()) library.db().exec(c.damage);
      library.close();
      check(library.root(), made.playlist, c);
    }
  }
}

TEST(PlaylistTrackRange, AnswersTheRangeOfTheListedTracksInChainOrderWithTheirNumber) {
  struct Case {
    std::uint64_t offset;
    std::uint64_t limit;
    Ids ids;
  };
  // Offsets count listed tracks only. Entry 40 takes up no position, so offset 2 skips 70 and 60,
  // and a limit of 3 gives 50, 30, 20. The largest unsigned 64-bit limit is accepted and simply
  // stops at the sixth track.
  const Case cases[] = {
      {0, 2, {70, 60}},                   // the start
      {2, 3, {50, 30, 20}},               // the middle, across the unlisted entry
      {4, 5, {20, 10}},                   // cut at the end
      {5, 1, {10}},                       // the last one
      {6, 1, {}},                         // just past the end
      {1000, 10, {}},                     // far past it
      {0, 0, {}},                         // nothing asked for
      {0, 18446744073709551615u, {70, 60, 50, 30, 20, 10}},  // everything
  };
  for (const EngineSchema schema : kSchemas) {
    SCOPED_TRACE(testing::schema_version_text(schema));
    EngineLibrary library(schema);
    const SevenEntries made = add_seven_entries(library);
    library.close();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.limit));
      const json range = range_of(library.root(), made.playlist, c.offset, c.limit);
      // The total is that of the whole list, whatever part was asked for. It stays 6 for a limit
      // of 0 and for an offset past the end.
      EXPECT_EQ(range["total"], 6);
      EXPECT_EQ(ids_of(range["tracks"]), c.ids);
    }
  }
}

// The ranges side by side hold exactly the whole list, field for field,
// however the stored chain is damaged.
TEST(PlaylistTrackRange, RangesTogetherAreTheWholeList) {
  struct Case {
    std::string name;
    std::string damage;
  };
  // Each damaged case lacks a single head, so all four fall back to id order. The cycle has none.
  // The others have two: 70 and 40, then 70 and 20 because 30 no longer names 20, then 70 and 50
  // because 60 no longer names 50.
  const Case cases[] = {
      {"an intact chain", ""},
      {"two heads", "UPDATE PlaylistEntity SET nextEntityId = 0 WHERE id = 50"},
      {"a cycle", "UPDATE PlaylistEntity SET nextEntityId = 70 WHERE id = 10"},
      {"a dangling link", "UPDATE PlaylistEntity SET nextEntityId = 99 WHERE id = 30"},
      {"a link named twice", "UPDATE PlaylistEntity SET nextEntityId = 20 WHERE id = 60"},
  };
  for_each_damaged_library(cases, [](const fs::path& root, std::int64_t playlist, const Case&) {
    const RecordedAnswer whole = invoke_with(root, playlist, json::object());
    ASSERT_TRUE(whole.resolved) << whole.json;
    json joined = json::array();
    // The offsets are 0, 3 and 6. The first two ranges hold three tracks each, and the third
    // starts just past the end and must add nothing.
    for (std::uint64_t offset = 0; offset < 8; offset += 3) {
      const json range = range_of(root, playlist, offset, 3);
      EXPECT_EQ(range["total"], 6);
      for (const auto& track : range["tracks"]) joined.push_back(track);
    }
    EXPECT_EQ(joined, json::parse(whole.json));
  });
}

TEST(PlaylistTrackRange, AnswersNoTracksForAPlaylistWithoutListedEntries) {
  for (const EngineSchema schema : kSchemas) {
    SCOPED_TRACE(testing::schema_version_text(schema));
    EngineLibrary library(schema);
    const auto empty = library.add_playlist("Empty");
    const auto unavailable = library.add_playlist("Unavailable");
    library.add_entries(unavailable, {library.add_track({.is_available = 0})});
    library.close();
    for (const std::int64_t playlist : {empty, unavailable}) {
      // With a range the empty answer is still an object with its total, unlike the bare [] given
      // for the same playlists when no range is asked for.
      EXPECT_EQ(invoke_with(library.root(), playlist, {{"offset", 0}, {"limit", 50}}).json,
                R"({"total":0,"tracks":[]})");
    }
  }
}

// A value of the wrong kind fails the range that reads it: a link or found
// flag is read for every entry, a text only for the entries in the range.
TEST(PlaylistTrackRange, FailsWhereItReadsAValueOfTheWrongKind) {
  struct Case {
    std::string name;
    std::string damage;
    std::uint64_t offset;
    std::string answer;  // the rejection's message, or the range's ids
  };
  const std::string kBadTitle = "UPDATE Track SET title = CAST(X'C3' AS TEXT) WHERE title = 'Track 50'";
  // With a limit of 2, offset 2 reads entries 50 and 30 and meets the bad title, while offset 0
  // reads 70 and 60 and does not. The NULL link of entry 10 fails even at offset 0, since links
  // are needed to order the list. With entry 40 out of the chain, 70 and 30 are the two heads.
  const Case cases[] = {
      {"a title that is not UTF-8 in the range", kBadTitle, 2,
       "Cannot read playlist tracks: Invalid UTF-8 text at index: 5, name: title"},
      {"a title that is not UTF-8 beyond it", kBadTitle, 0, "[70,60]"},
      {"a length stored as a real number in the range", "UPDATE Track SET length = 1.5", 4,
       "Cannot read playlist tracks: Invalid column type Real at index: 8, name: length"},
      {"a listed entry's link NULL", "UPDATE PlaylistEntity SET nextEntityId = NULL WHERE id = 10", 0,
       "Cannot read playlist tracks: Invalid column type Null at index: 1, name: nextEntityId"},
      // Left out of the order: two heads, so every entry by id.
      {"an unlisted entry's link NULL", "UPDATE PlaylistEntity SET nextEntityId = NULL WHERE id = 40", 0,
       "[10,20]"},
      {"no Track table", "DROP TABLE Track", 0, "Cannot read playlist tracks: no such table: Track"},
      {"the playlist deleted", "DELETE FROM Playlist", 0, "The selected playlist no longer exists."},
  };
  for_each_damaged_library(cases, [](const fs::path& root, std::int64_t playlist, const Case& c) {
    const RecordedAnswer answer = invoke_with(root, playlist, {{"offset", c.offset}, {"limit", 2}});
    // A leading bracket marks an expected list of ids; none of the messages in the table starts
    // with one.
    if (c.answer.starts_with("[")) {
      ASSERT_TRUE(answer.resolved) << answer.json;
      EXPECT_EQ(ids_of(json::parse(answer.json)["tracks"]), json::parse(c.answer).get<Ids>());
    } else {
      EXPECT_FALSE(answer.resolved);
      EXPECT_EQ(answer.json, OrderedJson(c.answer).dump());
    }
  });
}

TEST(PlaylistTrackRange, RefusesARangeThatIsNotTwoCounts) {
  struct Case {
    json range;
    std::string message;
  };
  // Leaving out both keys asks for the whole list, but giving one makes the other required. A
  // negative integer is an invalid value, while a fraction or a string is an invalid type, even
  // when the string spells a number.
  const Case cases[] = {
      {{{"offset", 0}}, "invalid args `limit` for command `load_playlist_tracks`: command "
                        "load_playlist_tracks missing required key limit"},
      {{{"limit", 5}}, "invalid args `offset` for command `load_playlist_tracks`: command "
                       "load_playlist_tracks missing required key offset"},
      {{{"offset", -1}, {"limit", 5}},
       "invalid args `offset` for command `load_playlist_tracks`: invalid value: integer `-1`, expected u64"},
      {{{"offset", 0}, {"limit", 2.5}},
       "invalid args `limit` for command `load_playlist_tracks`: invalid type: floating point `2.5`, "
       "expected u64"},
      {{{"offset", "0"}, {"limit", 5}},
       "invalid args `offset` for command `load_playlist_tracks`: invalid type: string \"0\", expected u64"},
  };
  // The library and playlist are sound, so the range is the only thing left to refuse.
  EngineLibrary library(EngineSchema::Minimal);
  const auto playlist = library.add_playlist("Set");
  library.close();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range.dump());
    const RecordedAnswer answer = invoke_with(library.root(), playlist, c.range);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.json, OrderedJson(c.message).dump());
  }
}

}  // namespace
}  // namespace vaskel::library
