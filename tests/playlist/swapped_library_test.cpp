// The write lands only in the m.db file that the gates inspected, whatever
// the path has come to name between the gates and the write: a linked
// folder pointed elsewhere, another drive mounted at the same place. Each
// case leaves both libraries as they were, without a journal. The check
// after the commit reads that same file, whatever the path names by then.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "common/fill.hpp"
#include "playlist/write_location.hpp"
#include "playlist/writer_bench.hpp"
#include "support/own_mounts.hpp"
#include "support/playlist_writes.hpp"
#include "support/fixture_files.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::WriterBench;

const std::string kReplaced =
    "The m.db file changed after the library was checked (the drive was re-mounted or the library folder "
    "replaced). No changes were committed.";

// "Engine Library/Database2" is a link, pointed at another library's
// database folder after the gates, just before the write: one reporting a
// schema the gates refuse, and one byte for byte the same.
// Both libraries stay as they were, and neither keeps a journal.
TEST(SwappedLibrary, WriteRefusesADatabaseFolderLinkPointedElsewhereAfterTheGates) {
  for (const bool older_schema : {true, false}) {
    SCOPED_TRACE(older_schema ? "a library of schema 2.18.0" : "an identical copy");
    WriterBench bench;
    const fs::path root = bench.library().root();
    const fs::path link = bench.library().database_folder();
    const fs::path checked = root / "Store A" / "Database2";
    const fs::path other = root / "Store B" / "Database2";
    fs::create_directories(checked.parent_path());
    fs::rename(link, checked);
    fs::create_directory_symlink(checked, link);
    fs::create_directories(other.parent_path());
    fs::copy(checked, other, fs::copy_options::recursive);
    if (older_schema) {
      testing::SqliteFile(other / "m.db")
          .exec("UPDATE Information SET schemaVersionMajor = 2, schemaVersionMinor = 18, schemaVersionPatch = 0");
    }
    const std::string checked_before = testing::dump_playlist_tables(checked / "m.db");
    const std::string other_before = testing::dump_playlist_tables(other / "m.db");

    bench.change_before_editing([&] {
      fs::remove(link);
      fs::create_directory_symlink(other, link);
    });
    const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().message, kReplaced);
    EXPECT_EQ(testing::dump_playlist_tables(checked / "m.db"), checked_before);
    EXPECT_EQ(testing::dump_playlist_tables(other / "m.db"), other_before);
    for (const fs::path& folder : {checked, other}) EXPECT_FALSE(fs::exists(folder / "m.db-journal"));
  }
}

// Right after the commit the path comes to name another file, or none: the
// check after the commit reads the file that was written all the same, and
// a file that is gone is reported as exactly that, not as a failed write.
TEST(SwappedLibrary, TheCheckAfterTheCommitReadsTheFileThatWasWritten) {
  const std::string moved =
      "The playlist was committed, but m.db was moved, replaced or deleted right after, so the written file "
      "could not be checked again. Open the library again to see where it is now.";
  const struct {
    const char* name;
    std::function<fs::path(const fs::path& root)> change;  // where the written file is now
    std::string answer;
  } cases[] = {
      {"the library folder renamed",
       [](const fs::path& root) {
         fs::rename(root / "Engine Library", root / "Moved Library");
         return root / "Moved Library" / "Database2" / "m.db";
       },
       "success"},
      {"another library put in its place",
       [](const fs::path& root) {
         fs::rename(root / "Engine Library", root / "Moved Library");
         fs::copy(root / "Moved Library", root / "Engine Library", fs::copy_options::recursive);
         testing::SqliteFile(root / "Engine Library" / "Database2" / "m.db")
             .exec("DELETE FROM PlaylistEntity WHERE listId = (SELECT MAX(id) FROM Playlist)");
         return root / "Moved Library" / "Database2" / "m.db";
       },
       "success"},
      {"another file put in its place in the same folder",
       [](const fs::path& root) {
         const fs::path database = root / "Engine Library" / "Database2" / "m.db";
         const fs::path kept = root / "written.db";
         fs::copy_file(database, kept);
         fs::copy_file(database, database.string() + ".other");
         testing::SqliteFile(database.string() + ".other")
             .exec("DELETE FROM PlaylistEntity WHERE listId = (SELECT MAX(id) FROM Playlist)");
         fs::rename(database.string() + ".other", database);
         return kept;
       },
       moved},
      {"the written file deleted",
       [](const fs::path& root) {
         fs::remove(root / "Engine Library" / "Database2" / "m.db");
         return fs::path();
       },
       moved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriterBench bench;
    fs::path written;
    bench.change_after_commit([&] { written = c.change(bench.library().root()); });
    const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
    EXPECT_EQ(created.ok() ? std::string("success") : created.error().message, c.answer);
    if (!written.empty()) {
      EXPECT_EQ(testing::SqliteFile(written).integer(
                    "SELECT COUNT(*) FROM PlaylistEntity e JOIN Playlist p ON p.id = e.listId WHERE p.title = 'Friday'"),
                3);  // the three entries of the pick's line
    }
  }
}

// Another program acts on the library's files while the write is under
// way, its journal or log open: the write stops, says what was done, and
// commits nothing.
TEST(SwappedLibrary, FilesChangedDuringTheWriteStopItWithWhatWasDone) {
  using Act = std::function<void(const fs::path& folder)>;
  const struct {
    const char* name;
    Act act;
    std::function<std::string(bool wal)> answer;
    Act undo;  // what puts the library back where the test reads it
  } cases[] = {
      {"a cleaning tool deletes its journal, or its log and index",
       [](const fs::path& folder) {
         for (const char* side : {"m.db-journal", "m.db-wal", "m.db-shm"}) fs::remove(folder / side);
       },
       [](bool wal) { return fill_in(kSideFileChangedMessage, wal ? "m.db-wal" : "m.db-journal"); },
       [](const fs::path&) {}},
      {"a sync tool puts a copy of m.db in its place by rename",
       [](const fs::path& folder) {
         fs::copy_file(folder / "m.db", folder / "m.db.copy");
         fs::rename(folder / "m.db.copy", folder / "m.db");
       },
       [](bool) { return std::string(kDatabaseReplacedMessage); }, [](const fs::path&) {}},
      {"m.db renamed away",
       [](const fs::path& folder) { fs::rename(folder / "m.db", folder / "m.db.away"); },
       [](bool) { return std::string(kDatabaseGoneMessage); },
       [](const fs::path& folder) { fs::rename(folder / "m.db.away", folder / "m.db"); }},
  };
  for (const bool wal : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (wal ? ", WAL" : ", rollback journal"));
      WriterBench bench;
      const std::string before = bench.dump();
      if (wal) bench.library().use_wal();
      const fs::path folder = bench.library().database_folder();
      bench.pause_inside_write([&] { c.act(folder); });
      const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
      c.undo(folder);
      ASSERT_FALSE(created.ok());
      EXPECT_EQ(created.error().message, c.answer(wal));
      EXPECT_EQ(bench.dump(), before);
      EXPECT_EQ(testing::quick_check(bench.library().main_database()), "ok");
    }
  }
}

bool mount_image(const fs::path& image, const fs::path& at) {
  return testing::run_program({"mount", "-o", "loop", image.string(), at.string()});
}

// Another drive mounted where the checked one was, between the gates and
// the write: two images made alike, so that their m.db files have the same
// inode number. Only the device tells them apart, and only because the
// checked file is held open: a drive let go of entirely may hand its device
// number to the next one. Neither is written.
TEST(SwappedLibrary, WriteRefusesADriveRemountedAfterTheGates) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting file systems needs root";
  WriterBench bench;
  const testing::TempDir images;
  const fs::path checked_image = images.path() / "checked.img";
  const fs::path other_image = images.path() / "other.img";
  const fs::path drive = images.path() / "drive";
  fs::create_directory(drive);
  if (!testing::run_program({"mkfs.ext4", "-q", "-F", "-d", bench.library().root().string(), checked_image.string(), "32M"})) {
    GTEST_SKIP() << "mkfs.ext4 could not make a file system image";
  }
  fs::copy_file(checked_image, other_image);
  const fs::path report = images.path() / "report.txt";

  const int status = testing::with_own_mounts([&] {
    if (!mount_image(checked_image, drive)) return testing::kMountsSkipped;
    const fs::path database = drive / "Engine Library" / "Database2" / "m.db";
    const std::string before = testing::dump_playlist_tables(database);
    auto request = bench.request("Friday", {bench.aerodynamic_pick()});
    request.root = drive.string();
    struct stat checked_file {}, other_file {};
    bool remounted = ::stat(database.c_str(), &checked_file) == 0;
    bench.change_before_editing([&] {
      remounted = remounted && umount2(drive.c_str(), MNT_DETACH) == 0 && mount_image(other_image, drive) &&
                  ::stat(database.c_str(), &other_file) == 0;
    });
    const auto created = bench.create(request);
    std::ofstream out(report);
    out << "remounted " << remounted << '\n';
    out << "same inode, other device " << (checked_file.st_ino == other_file.st_ino) << ", "
        << (checked_file.st_dev != other_file.st_dev) << '\n';
    out << "answer " << (created.ok() ? std::string("success") : created.error().message) << '\n';
    out << "other unchanged " << (testing::dump_playlist_tables(database) == before) << '\n';
    out << "other journal " << fs::exists(database.string() + "-journal") << '\n';
    const bool back = umount2(drive.c_str(), MNT_DETACH) == 0 && mount_image(checked_image, drive);
    out << "checked unchanged " << (back && testing::dump_playlist_tables(database) == before) << '\n';
    out << "checked journal " << fs::exists(database.string() + "-journal") << '\n';
    return 0;
  });
  if (status == testing::kMountsSkipped) GTEST_SKIP() << "no mount namespace or loop device here";
  ASSERT_EQ(status, 0);
  std::ifstream in(report);
  const std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(found, "remounted 1\nsame inode, other device 1, 1\nanswer " + kReplaced +
                       "\nother unchanged 1\nother journal 0\nchecked unchanged 1\nchecked journal 0\n");
}

}  // namespace
}  // namespace vaskel::playlist
