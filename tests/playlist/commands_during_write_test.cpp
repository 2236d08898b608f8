// Commands that open a library while this process writes a playlist into
// it. Record locks belong to the process: one descriptor of m.db closed
// anywhere in it drops the write's locks, after which another program
// takes the write's journal for a hot one (rollback journal) or removes
// the log and index under it (WAL). Every such command is refused with
// the reason, and nothing it does costs the write a lock; the write's own
// reads go through SQLite's file layer, which keeps them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backup/archive_creation.hpp"
#include "backup/database_verification.hpp"
#include "backup/folder_backup.hpp"
#include "backup/restore.hpp"
#include "library/media_inspection.hpp"
#include "library/playlist_browser.hpp"
#include "library/playlist_tracks.hpp"
#include "library/read_only.hpp"
#include "library/write_in_progress.hpp"
#include "matching/preview_command.hpp"
#include "platform/faulty_file_system.hpp"
#include "platform/file_system.hpp"
#include "platform/monotonic_clock.hpp"
#include "platform/wall_clock.hpp"
#include "playlist/writer_bench.hpp"
#include "support/playlist_writes.hpp"
#include "support/sqlite_file.hpp"
#include "support/sqlite_shell.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::WriterBench;

const std::string kBeingWritten(library::kBeingWrittenMessage);

// Where the commands put what they make, and a backup made before the write.
struct Places {
  fs::path out;
  fs::path archive;
};

struct Command {
  const char* name;
  // Its answer, as text: the error, or what of the result tells the refusal.
  std::function<std::string(WriterBench&, const Places&)> run;
};

std::string error_of(const auto& result) { return result ? std::string("answered") : result.error().message; }

// A database backup of the bench's library, made in `folder`.
fs::path archive_of(WriterBench& bench, const fs::path& folder) {
  platform::SystemFileSystem files;
  const platform::FixedWallClock clock{testing::kWriteTime};
  const fs::path archive = folder / "before.vaskel-backup";
  const auto made = backup::create_backup_archive({files, clock, "1.5.4"}, bench.library().root(), archive.string(),
                                                  backup::BackupMode::Database);
  if (!made) throw std::runtime_error(made.error().message);
  return archive;
}

const Command kCommands[] = {
    {"a read-only open",
     [](WriterBench& b, const Places&) { return error_of(library::open_read_only(b.library().main_database())); }},
    {"an inspection",
     [](WriterBench& b, const Places&) {
       auto inspection = library::inspect_engine_media(b.library().root());
       if (!inspection) return inspection.error().message;
       std::string warnings = inspection->editable ? "editable" : "read-only";
       for (const std::string& warning : inspection->warnings) warnings += " | " + warning;
       return warnings;
     }},
    {"the playlist tree",
     [](WriterBench& b, const Places&) { return error_of(library::load_playlist_browser(b.library().root())); }},
    {"a playlist's tracks",
     [](WriterBench& b, const Places&) { return error_of(library::load_playlist_tracks(b.library().root(), 1)); }},
    {"a range of a playlist's tracks",
     [](WriterBench& b, const Places&) {
       return error_of(library::load_playlist_tracks(b.library().root(), 1, {.offset = 0, .limit = 60}));
     }},
    {"a preview",
     [](WriterBench& b, const Places&) {
       const platform::SteadyClock clock;
       return error_of(matching::preview_playlist_import(b.library().root(), b.fixture().list, {}, {},
                                                         [](std::string) {}, clock));
     }},
    {"a backup's check",
     [](WriterBench& b, const Places&) { return error_of(backup::verify_databases(b.library().database_folder())); }},
    {"a folder backup",
     [](WriterBench& b, const Places& places) {
       platform::SystemFileSystem files;
       const platform::FixedWallClock clock{testing::kWriteTime};
       return error_of(backup::create_library_backup({files, clock, "1.5.4"}, b.library().root(), places.out));
     }},
    {"an archive backup",
     [](WriterBench& b, const Places& places) {
       platform::SystemFileSystem files;
       const platform::FixedWallClock clock{testing::kWriteTime};
       return error_of(backup::create_backup_archive({files, clock, "1.5.4"}, b.library().root(),
                                                     (places.out / "library.vaskel-backup").string(),
                                                     backup::BackupMode::Database));
     }},
    {"a restore",
     [](WriterBench& b, const Places& places) {
       platform::SystemFileSystem files;
       const platform::FixedWallClock clock{testing::kWriteTime};
       return error_of(backup::restore_backup_archive({files, clock, "1.5.4"}, {}, places.archive.string(),
                                                      b.library().root().string()));
     }},
};

// The side files the paused write keeps beside m.db.
std::vector<fs::path> side_files(const WriterBench& bench, bool wal) {
  const fs::path database = const_cast<WriterBench&>(bench).library().main_database();
  if (!wal) return {database.string() + "-journal"};
  return {database.string() + "-wal", database.string() + "-shm"};
}

TEST(CommandsDuringAWrite, AreRefusedAndLeaveTheWriteItsLocks) {
  for (const bool wal : {false, true}) {
    SCOPED_TRACE(wal ? "WAL" : "rollback journal");
    WriterBench bench;
    if (wal) bench.library().use_wal();
    const fs::path database = bench.library().main_database();
    const testing::TempDir elsewhere;
    const testing::TempDir archive_folder;
    const Places places{elsewhere.path(), archive_of(bench, archive_folder.path())};
    int paused = 0;
    bench.pause_inside_write([&] {
      ++paused;
      const auto locks = testing::own_locks_on(database);
      ASSERT_FALSE(locks.empty());
      const auto still_whole = [&](const std::string& after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(testing::own_locks_on(database), locks);
        // Another program that wants to write stays out; one that reads
        // and closes leaves the write's side files where they are.
        const testing::ShellRun writer = testing::run_sqlite_shell(database, "BEGIN IMMEDIATE; ROLLBACK;");
        EXPECT_NE(writer.status, 0);
        EXPECT_NE(writer.output.find("database is locked"), std::string::npos) << writer.output;
        const testing::ShellRun reader = testing::run_sqlite_shell(database, "SELECT COUNT(*) FROM Playlist;");
        EXPECT_EQ(reader.status, 0) << reader.output;
        for (const fs::path& side : side_files(bench, wal)) EXPECT_TRUE(fs::exists(side)) << side;
        EXPECT_EQ(testing::own_locks_on(database), locks);
      };
      for (const Command& command : kCommands) {
        std::string answer;
        // Another command's thread, as the pool runs a preview beside the write.
        std::thread([&] { answer = command.run(bench, places); }).join();
        EXPECT_NE(answer.find(kBeingWritten), std::string::npos) << command.name << ": " << answer;
        still_whole(command.name);
      }
      // The write's own reads, on its own thread, read m.db's header
      // through SQLite's file layer.
      EXPECT_TRUE(library::open_read_only(database).ok());
      still_whole("a read-only open of the write's own");
    });

    const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
    ASSERT_TRUE(created.ok()) << created.error().message;
    EXPECT_EQ(paused, 1);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    testing::SqliteFile written(database);
    EXPECT_EQ(written.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(written.integer("SELECT COUNT(*) FROM PlaylistEntity WHERE listId = ?1", {created->playlist_id}),
              static_cast<std::int64_t>(created->added_count));
    EXPECT_GT(created->added_count, 0u);
  }
}

// The other way round: a write that another command's backup or restore
// meets while it copies or replaces the library is refused before it
// marks or opens anything, and the other command ends whole.
TEST(CommandsDuringAWrite, AWriteDuringABackupOrARestoreIsRefused) {
  const struct {
    const char* name;
    platform::FileOperation during;  // the first such call of the command's
    std::function<Result<void>(const backup::BackupEnvironment&, WriterBench&, const Places&)> run;
    std::string_view refusal;
  } cases[] = {
      {"a folder backup's copy", platform::FileOperation::OpenFile,
       [](const backup::BackupEnvironment& environment, WriterBench& b, const Places& places) -> Result<void> {
         if (auto made = backup::create_library_backup(environment, b.library().root(), places.out); !made) {
           return std::move(made).error();
         }
         return {};
       },
       library::kBeingCopiedMessage},
      {"a restore", platform::FileOperation::MakeDirectory,
       [](const backup::BackupEnvironment& environment, WriterBench& b, const Places& places) -> Result<void> {
         if (auto restored = backup::restore_backup_archive(environment, {}, places.archive.string(),
                                                            b.library().root().string());
             !restored) {
           return std::move(restored).error();
         }
         return {};
       },
       library::kBeingRestoredMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriterBench bench;
    bench.library().use_wal();
    const testing::TempDir elsewhere;
    const testing::TempDir archive_folder;
    const Places places{elsewhere.path(), archive_of(bench, archive_folder.path())};
    platform::SystemFileSystem system;
    platform::FaultyFileSystem files(system);
    std::string answer = "not asked";
    files.add({.operation = c.during, .before = [&] {
                 std::thread([&] {
                   const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
                   answer = created ? std::string("written") : created.error().message;
                 }).join();
               }});
    const platform::FixedWallClock clock{testing::kWriteTime};
    const auto done = c.run({files, clock, "1.5.4"}, bench, places);
    ASSERT_TRUE(done.ok()) << done.error().message;
    EXPECT_EQ(answer, c.refusal);
    EXPECT_EQ(testing::SqliteFile(bench.library().main_database())
                  .integer("SELECT COUNT(*) FROM Playlist WHERE title = 'Friday'"),
              0);
    // Once the other command is done, the same write goes in.
    const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
    EXPECT_TRUE(created.ok()) << created.error().message;
  }
}

}  // namespace
}  // namespace vaskel::playlist
