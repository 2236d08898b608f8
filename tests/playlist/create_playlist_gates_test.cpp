// Every refusal of create_playlist_from_txt before its write: each answers
// its own message and leaves Playlist and PlaylistEntity as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "playlist/writer_bench.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::EngineSchema;
using testing::WriterBench;

struct Gate {
  const char* name;
  EngineSchema schema = EngineSchema::V3_0_2;
  std::function<void(WriterBench&)> before;  // the library as the command finds it
  std::function<void(WriterBench&, CreatePlaylistRequest&)> ask;
  std::string message;
  bool backup_made = false;  // the gate comes after the backup, which stays
};

void damage(WriterBench& bench, const char* sql) {
  bench.library().db().set_triggers_enabled(false);
  bench.library().db().exec(sql);
  bench.library().close();
}

// The tables as the write would find them, when a change during the backup
// touches them.
std::optional<std::string> g_tables_at_write;

// Asks for a backup and runs `change` while it is made.
std::function<void(WriterBench&, CreatePlaylistRequest&)> during_backup(std::function<void(WriterBench&)> change) {
  return [change](WriterBench& bench, CreatePlaylistRequest& request) {
    request.backup_destination = bench.backups().string();
    bench.change_during_backup([&bench, change] {
      g_tables_at_write = bench.dump();
      change(bench);
      if (fs::exists(bench.library().main_database())) g_tables_at_write = bench.dump();
    });
  };
}

void ask_name(CreatePlaylistRequest& request, std::string name) { request.playlist_name = std::move(name); }

// Nests `levels` playlists below "Opening", itself below "Warm Up".
void nest_below_opening(WriterBench& bench, std::int64_t levels) {
  bench.library().add_playlist_chain(bench.library().db().integer("SELECT id FROM Playlist WHERE title = 'Opening'").value(),
                                     levels);
  bench.library().close();
}

TEST(CreatePlaylistGates, RefuseWithTheirOwnMessageAndWriteNothing) {
  const std::string companions =
      "Non-empty SQLite transaction files were found. Close Engine DJ and safely eject the media before any "
      "future editing operation.";
  const std::string inconsistent =
      "The playlist tree or track-order chains contain logical inconsistencies. Editing is disabled.";
  const Gate gates[] = {
      {"another schema, even where the rest would pass", EngineSchema::V3_0_2,
       [](WriterBench& b) { damage(b, "UPDATE Information SET schemaVersionPatch = 1"); }, nullptr,
       "Playlist editing is enabled only for the tested Engine schema 3.0.2. This media reports 3.0.1."},
      {"no schema version", EngineSchema::V3_0_2,
       [](WriterBench& b) { damage(b, "UPDATE Information SET schemaVersionPatch = NULL"); }, nullptr,
       "Playlist editing is enabled only for the tested Engine schema 3.0.2. This media reports an unknown "
       "schema."},
      {"the inspection's warnings, joined", EngineSchema::V3_0_2,
       [](WriterBench& b) {
         damage(b, "UPDATE Playlist SET nextListId = -7 WHERE title = 'Warm Up'");
         // A log of another database's, not m.db's own, which would leave its tree
         // unjudged (and an index of m.db's that no program has open is a leftover).
         b.library().write_file("Engine Library/Database2/stray.db-wal", "left behind");
       },
       nullptr, companions + " " + inconsistent},
      {"an intact copy of m.db whose name is not valid UTF-8", EngineSchema::V3_0_2,
       [](WriterBench& b) {
         b.library().close();
         fs::copy_file(b.library().main_database(), b.library().database_file("hm\xE9.db"));
       },
       nullptr,
       "A database of the library has a name that is not valid UTF-8 (hm\xEF\xBF\xBD.db); it was not checked. "
       "Editing is disabled."},
      {"a negative top-level link", EngineSchema::V3_0_2,
       [](WriterBench& b) { damage(b, "UPDATE Playlist SET nextListId = -1 WHERE title = 'Warm Up'"); }, nullptr,
       inconsistent},
      {"two top-level tails", EngineSchema::Minimal,
       [](WriterBench& b) { damage(b, "UPDATE Playlist SET nextListId = 0 WHERE title = 'Warm Up'"); }, nullptr,
       inconsistent + " " + std::string(testing::kMinimalSubsetWarning)},
      // Trees that Engine DJ's own insert trigger on Playlist never gets
      // through (or only after minutes): refused before the write begins.
      {"a playlist that is its own parent", EngineSchema::V3_0_2,
       [](WriterBench& b) { damage(b, "UPDATE Playlist SET parentListId = id WHERE title = 'Opening'"); }, nullptr,
       inconsistent + " A playlist is its own ancestor: its parent playlists form a cycle."},
      {"two playlists naming each other as parent", EngineSchema::V3_0_2,
       [](WriterBench& b) {
         damage(b, "INSERT INTO Playlist (id, title, parentListId, isPersisted, nextListId, lastEditTime, "
                   "isExplicitlyExported) VALUES (900, 'Loop A', 901, 1, 0, '', 1), (901, 'Loop B', 900, 1, 0, '', 1)");
       },
       nullptr, inconsistent + " A playlist is its own ancestor: its parent playlists form a cycle."},
      {"a parent chain 100,000 deep", EngineSchema::V3_0_2, [](WriterBench& b) { nest_below_opening(b, 100'000); },
       nullptr, inconsistent + " Playlists are nested more than 64 levels deep."},
      {"an entry chain with two heads", EngineSchema::Minimal,
       [](WriterBench& b) {
         damage(b, "INSERT INTO PlaylistEntity (listId, trackId, databaseUuid, nextEntityId, membershipReference) "
                   "SELECT listId, trackId, databaseUuid, 0, 0 FROM PlaylistEntity");
       },
       nullptr, inconsistent + " " + std::string(testing::kMinimalSubsetWarning)},
      {"a lock the re-run no longer offers", EngineSchema::V3_0_2, nullptr,
       [](WriterBench& b, CreatePlaylistRequest& r) {
         r.locked_tracks = {{4, b.uuid(), 9999}};
         r.selected_tracks = {};
       },
       "Locked selection on line 4 is no longer available. Review the import again."},
      {"a pick the re-run no longer offers", EngineSchema::V3_0_2, nullptr,
       [](WriterBench& b, CreatePlaylistRequest& r) { r.selected_tracks = {{5, b.uuid(), 1}}; },
       "The ambiguous-track selection no longer matches the current TXT preview. Review the file again."},
      {"a list deleted after the page's preview", EngineSchema::V3_0_2,
       [](WriterBench& b) { fs::remove(b.fixture().list); }, nullptr,
       "Cannot read the TXT file: No such file or directory (os error 2)"},
      {"a library gone during the backup", EngineSchema::V3_0_2, nullptr,
       during_backup([](WriterBench& b) {
         fs::rename(b.library().library_folder(), b.library().root() / "Moved Away");
       }),
       "The Engine library disappeared before editing.", true},
      {"Engine DJ started during the backup", EngineSchema::V3_0_2, nullptr,
       during_backup([](WriterBench& b) { b.library().write_file("Engine Library/Database2/m.db-wal", "frames"); }),
       // The index beside the log: made by the test's own look at the tables after the change.
       "The database became active after backup: m.db-shm, m.db-wal appeared beside it. Close Engine DJ and try "
       "again.",
       true},
      {"another program opening the library without a backup", EngineSchema::V3_0_2,
       [](WriterBench& b) {
         b.change_before_idle_check([&b] { b.library().write_file("Engine Library/Database2/m.db-wal", "frames"); });
       },
       nullptr,
       "Another program opened the library while the playlist was being prepared: m.db-wal appeared beside its "
       "database. Close Engine DJ, or the program that has the library open, and try again."},
      {"an empty name", EngineSchema::V3_0_2, nullptr,
       [](WriterBench&, CreatePlaylistRequest& r) { ask_name(r, " \t "); }, "Enter a playlist name."},
      {"an empty name after the backup", EngineSchema::V3_0_2, nullptr,
       [](WriterBench& b, CreatePlaylistRequest& r) {
         ask_name(r, "   ");
         r.backup_destination = b.backups().string();
       },
       "Enter a playlist name.", true},
      {"a name too long", EngineSchema::V3_0_2, nullptr,
       [](WriterBench&, CreatePlaylistRequest& r) { ask_name(r, std::string(201, 'x')); },
       "The playlist name must be 200 characters or fewer."},
      {"a control character in the name", EngineSchema::V3_0_2, nullptr,
       [](WriterBench&, CreatePlaylistRequest& r) { ask_name(r, "Warm\x01Up"); },
       "The playlist name cannot contain slashes or control characters."},
      {"a slash in the name", EngineSchema::V3_0_2, nullptr,
       [](WriterBench&, CreatePlaylistRequest& r) { ask_name(r, "AC/DC"); },
       "The playlist name cannot contain slashes or control characters."},
      {"a backslash in the name", EngineSchema::V3_0_2, nullptr,
       [](WriterBench&, CreatePlaylistRequest& r) { ask_name(r, "AC\\DC"); },
       "The playlist name cannot contain slashes or control characters."},
      {"a name in use, in other letter case", EngineSchema::V3_0_2, nullptr,
       [](WriterBench&, CreatePlaylistRequest& r) { ask_name(r, " wARM uP "); },
       "The database already reserves the root playlist name “wARM uP”. Choose a different name."},
      {"a name taken during the backup", EngineSchema::V3_0_2, nullptr,
       during_backup([](WriterBench& b) {
         b.library().add_playlist("friday");
         b.library().close();
       }),
       "The database already reserves the root playlist name “Friday”. Choose a different name.", true},
      {"a track file deleted during the backup", EngineSchema::V3_0_2, nullptr,
       during_backup([](WriterBench& b) { fs::remove(b.library().root() / "Music" / "aero.mp3"); }),
       "Audio file is no longer available: ../Music/aero.mp3. No changes were committed.", true},
  };
  for (const Gate& gate : gates) {
    SCOPED_TRACE(gate.name);
    WriterBench bench(gate.schema);
    if (gate.before) gate.before(bench);
    CreatePlaylistRequest request = bench.request("Friday", {bench.aerodynamic_pick()});
    if (gate.ask) gate.ask(bench, request);
    g_tables_at_write.reset();
    const std::string before = bench.dump();

    const auto created = bench.create(request);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().message, gate.message);
    // A library moved away is compared where it went.
    const fs::path moved = bench.library().root() / "Moved Away";
    if (fs::exists(moved)) fs::rename(moved, bench.library().library_folder());
    EXPECT_EQ(bench.dump(), g_tables_at_write.value_or(before));
    EXPECT_FALSE(fs::exists(bench.library().database_file("m.db-journal")));
    EXPECT_EQ(fs::exists(bench.backups() / "EngineDJ_Backups"), gate.backup_made);
  }
}

// Engine DJ's insert trigger walks the whole tree; at the deepest nesting
// an editable library may have it still gets through.
TEST(CreatePlaylistGates, AcceptATreeAsDeepAsTheBound) {
  WriterBench bench;
  nest_below_opening(bench, 62);  // "Warm Up" on level 1, "Opening" on 2, then 62 more
  const auto created = bench.create(bench.request("Friday"));
  ASSERT_TRUE(created.ok()) << created.error().message;
}

// An empty companion file is no sign of a running program.
TEST(CreatePlaylistGates, AcceptAnEmptyCompanionFile) {
  WriterBench bench;
  bench.library().write_file("Engine Library/Database2/m.db-wal", "");
  const auto created = bench.create(bench.request("Friday"));
  ASSERT_TRUE(created.ok()) << created.error().message;
}

}  // namespace
}  // namespace vaskel::playlist
