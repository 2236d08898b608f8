// A library in WAL mode: the write is answered as done only when the
// playlist is merged into m.db and no side file of its own is left; a
// write that the drive has no room for is refused before it starts and
// leaves no side file; a commit that could not be merged says so and is
// never success.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "library/read_only.hpp"
#include "library/single_row.hpp"
#include "playlist/wal_write.hpp"
#include "playlist/writer_bench.hpp"
#include "support/own_mounts.hpp"
#include "support/playlist_writes.hpp"
#include "support/fixture_files.hpp"
#include "support/sqlite_file.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::WriterBench;

constexpr std::string_view kNewPlaylist = "SELECT COUNT(*) FROM Playlist WHERE title = 'Friday'";

bool side_file_beside(const fs::path& database) {
  return fs::exists(database.string() + "-wal") || fs::exists(database.string() + "-shm");
}

// Reading a WAL database makes side files beside it: these read copies.
// The playlist tables of the file alone.
std::string dump_alone(const fs::path& database) {
  const testing::TempDir copy;
  fs::copy_file(database, copy.path() / "m.db");
  return testing::dump_playlist_tables(copy.path() / "m.db");
}

// The library at `database` read as SQLite would read it with its log:
// whether it holds the new playlist and is intact.
std::string read_with_log(const fs::path& database) {
  const testing::TempDir copy;
  fs::copy_file(database, copy.path() / "m.db");
  fs::copy_file(database.string() + "-wal", copy.path() / "m.db-wal");
  const fs::path copied = copy.path() / "m.db";
  const auto playlists = testing::SqliteFile(copied).integer(std::string(kNewPlaylist));
  return "playlist " + std::to_string(playlists.value_or(-1)) + ", " + testing::quick_check(copied);
}

// Another program that starts reading the WAL library in `bench` before
// the write, and reads on as long as `reader` is kept: the write's commit
// lands in the log, which cannot be merged meanwhile.
void read_from_before_the_write(WriterBench& bench, std::optional<testing::SqliteFile>& reader) {
  bench.library().use_wal();
  bench.set_busy_timeout(std::chrono::milliseconds(200));
  bench.change_before_editing([&reader, database = bench.library().main_database()] {
    reader.emplace(database);
    reader->exec("BEGIN; SELECT COUNT(*) FROM Playlist;");
  });
}

TEST(WalWrite, IsMergedIntoTheDatabaseBeforeItIsAnsweredAsDone) {
  WriterBench bench;
  bench.library().use_wal();
  const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
  ASSERT_TRUE(created.ok()) << created.error().message;
  const fs::path database = bench.library().main_database();
  EXPECT_FALSE(side_file_beside(database));
  // The file alone holds the playlist: nothing of it is left in a log.
  EXPECT_EQ(testing::SqliteFile(database).integer(std::string(kNewPlaylist)), 1);
}

// Another program reads the library from before the write to after it.
TEST(WalWrite, ACommitThatCannotBeMergedSaysSoAndIsNotSuccess) {
  WriterBench bench;
  std::optional<testing::SqliteFile> reader;
  read_from_before_the_write(bench, reader);
  const fs::path database = bench.library().main_database();
  const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().message,
            "The playlist was committed, but it is not yet merged into m.db (another program is reading the "
            "library): it is kept in m.db-wal beside it. Do not delete m.db-wal and do not restore a backup over "
            "the library. Free space on the drive, close other programs, then open the library in Engine DJ, "
            "which merges it.");
  EXPECT_EQ(read_with_log(database), "playlist 1, ok");
  reader.reset();
}

// The reader that kept the log from being merged is gone by the time the
// editing connection closes, which merges it and removes it as the last
// connection: with no log left, the write is checked and answered as done.
TEST(WalWrite, AMergeKeptFromTheLogOnlyForAMomentIsAnsweredAsDone) {
  WriterBench bench;
  std::optional<testing::SqliteFile> reader;
  read_from_before_the_write(bench, reader);
  const fs::path database = bench.library().main_database();
  bench.change_after_merge([&] { reader.reset(); });
  const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
  ASSERT_TRUE(created.ok()) << created.error().message;
  EXPECT_EQ(created->integrity, "ok");
  EXPECT_FALSE(side_file_beside(database));
  EXPECT_EQ(testing::SqliteFile(database).integer(std::string(kNewPlaylist)), 1);
}

// m.db read alone holds the new playlist and not the Smartlist row that
// `other` committed after the merge, which `other` sees.
void expect_the_playlist_alone_in_the_file(const fs::path& database, testing::SqliteFile& other) {
  const auto alone = library::open_read_only(database);
  ASSERT_TRUE(alone.ok()) << alone.error().message;
  const auto playlists = library::query_integer(*alone, kNewPlaylist);
  const auto smart_lists = library::query_integer(*alone, "SELECT COUNT(*) FROM Smartlist");
  ASSERT_TRUE(playlists.ok() && smart_lists.ok());
  EXPECT_EQ(*playlists, 1);
  EXPECT_EQ(*smart_lists, 0);
  EXPECT_EQ(other.integer("SELECT COUNT(*) FROM Smartlist"), 1);
}

// Another program writes the library right after the merge and keeps it
// open: the log beside m.db is then its own. The write is answered as
// done, m.db alone holds the playlist, and the other program's commit is
// in its log.
TEST(WalWrite, ALogThatAnotherProgramWritesAfterTheMergeIsItsOwn) {
  WriterBench bench;
  bench.library().use_wal();
  const fs::path database = bench.library().main_database();
  std::optional<testing::SqliteFile> other;
  bench.change_after_merge([&] {
    other.emplace(database);
    other->exec("INSERT INTO Smartlist (listUuid, title) VALUES ('5ea1', 'Written after the merge')");
  });
  const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
  ASSERT_TRUE(created.ok()) << created.error().message;
  EXPECT_EQ(created->integrity, "ok");
  ASSERT_GT(fs::file_size(database.string() + "-wal"), 0u);
  // A read-only open of a library with a log beside it reads the file alone
  // (and never copies it, which would drop the other connection's locks).
  expect_the_playlist_alone_in_the_file(database, *other);
  other.reset();
}

// Another program takes the library for a write of its own right after
// the commit and holds it past the merge's wait: the merge cannot empty
// the log, but every frame of the write is in m.db, and the write is
// answered as done.
TEST(WalWrite, AWriteThatAnotherProgramHoldsRightAfterTheCommitLeavesTheMergeWhole) {
  WriterBench bench;
  bench.library().use_wal();
  bench.set_busy_timeout(std::chrono::milliseconds(300));
  const fs::path database = bench.library().main_database();
  std::optional<testing::SqliteFile> other;
  bench.change_after_commit([&] {
    other.emplace(database);
    other->exec("BEGIN IMMEDIATE; INSERT INTO Smartlist (listUuid, title) VALUES ('5ea1', 'Held over the merge')");
  });
  bench.change_after_merge([&] { other->exec("COMMIT"); });
  const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
  ASSERT_TRUE(created.ok()) << created.error().message;
  EXPECT_EQ(created->integrity, "ok");
  expect_the_playlist_alone_in_the_file(database, *other);
  other.reset();
}

// A drive of the test's own with `free` bytes left beside the library:
// what a write of one playlist answers and what it leaves, checked against
// the one outcome each answer allows.
std::string write_on_a_drive_with(WriterBench& bench, const fs::path& drive, std::uint64_t free) {
  for (const auto& entry : fs::directory_iterator(drive)) fs::remove_all(entry.path());
  fs::copy(bench.library().root(), drive, fs::copy_options::recursive);
  const fs::path database = drive / "Engine Library" / "Database2" / "m.db";
  const std::string before = dump_alone(database);
  struct statvfs status {};
  if (::statvfs(drive.c_str(), &status) != 0) return "no free space known";
  const std::uint64_t available = static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
  if (available < free) return "the drive is too small";
  {
    std::ofstream filler(drive / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    for (std::uint64_t written = 0; written + block.size() <= available - free; written += block.size()) {
      filler << block;
    }
  }
  auto request = bench.request("Friday", {bench.aerodynamic_pick()});
  request.root = drive.string();
  const auto created = bench.create(request);
  if (created.ok()) {
    if (side_file_beside(database)) return "success with side files left";
    const auto playlists = testing::SqliteFile(database).integer(std::string(kNewPlaylist));
    if (playlists != 1 || testing::quick_check(database) != "ok") return "success without the playlist merged";
    return "merged";
  }
  const std::string& message = created.error().message;
  if (message.starts_with("The playlist was committed, but it is not yet merged into m.db")) {
    return read_with_log(database) == "playlist 1, ok" ? "kept in the log" : "unmerged and lost: " + message;
  }
  if (side_file_beside(database)) return "refused with side files left: " + message;
  if (dump_alone(database) != before) return "refused but changed: " + message;
  if (!message.ends_with("No changes were committed.")) return "refused unclearly: " + message;
  return "refused";
}

// Also with the header's write version 1: SQLite takes the file for WAL by
// its read version alone, and so must the room check and the merge.
TEST(WalWrite, ANearlyFullDriveIsRefusedMergedOrToldWhereTheCommitIs) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting file systems needs root";
  for (const char write_version : {'\x02', '\x01'}) {
    SCOPED_TRACE(write_version == '\x02' ? "header 2/2" : "header 1/2");
    WriterBench bench;
    bench.library().use_wal();
    {
      std::fstream header(bench.library().main_database(), std::ios::in | std::ios::out | std::ios::binary);
      header.seekp(18);
      header.put(write_version);
    }
    const testing::TempDir mounts;
    const fs::path drive = mounts.path() / "drive";
    fs::create_directory(drive);
    const fs::path report = mounts.path() / "report.txt";
    const std::uint64_t kib = 1024;
    const std::uint64_t levels[] = {0, 8 * kib, 16 * kib, 32 * kib, 64 * kib, 128 * kib, 192 * kib,
                                    256 * kib, 384 * kib, 512 * kib, 1024 * kib, 4096 * kib};
    const int status = testing::with_own_mounts([&] {
      if (::mount("tmpfs", drive.c_str(), "tmpfs", 0, "size=24m") != 0) return testing::kMountsSkipped;
      std::ofstream out(report);
      for (const std::uint64_t free : levels) {
        out << free / kib << " KB: " << write_on_a_drive_with(bench, drive, free) << '\n';
      }
      return 0;
    });
    if (status == testing::kMountsSkipped) GTEST_SKIP() << "no mount namespace or tmpfs here";
    ASSERT_EQ(status, 0);
    std::ifstream in(report);
    std::string line;
    std::size_t merged = 0, refused = 0;
    while (std::getline(in, line)) {
      SCOPED_TRACE(line);
      const std::string outcome = line.substr(line.find(": ") + 2);
      EXPECT_TRUE(outcome == "merged" || outcome == "refused" || outcome == "kept in the log");
      merged += outcome == "merged";
      refused += outcome == "refused";
    }
    // The smallest drives refuse, the largest take the playlist.
    EXPECT_GE(refused, 1u);
    EXPECT_GE(merged, 1u);
  }
}

// The estimate grows with the entries and the page size, and a drive with
// less room than it is refused with both figures.
TEST(WalWrite, TheRoomAskedGrowsWithTheWrite) {
  EXPECT_LT(wal_write_room(4096, 1), wal_write_room(4096, 2000));
  EXPECT_LT(wal_write_room(4096, 2000), wal_write_room(65536, 2000));
  // 2,000 entries on 4 KiB pages: 188 entry pages and 32 more, each
  // logged with its header, twice, and the index file.
  EXPECT_EQ(wal_write_room(4096, 2000), 2 * (32 + 220 * (4096 + 24)) + 32 * 1024);
}

}  // namespace
}  // namespace vaskel::playlist
