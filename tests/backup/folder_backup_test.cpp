/*
 * Runs create_library_backup from an Engine library in one folder to a destination in another,
 * with a fixed clock and a file system that records calls and can be told to fail one. Snapshots
 * of both folders, taken before and after, show what a run added, left alone or removed. A
 * successful run yields a dated folder under EngineDJ_Backups with the library and a manifest. A
 * failing one may leave only EngineDJ_Backups behind, and several tests rely on that to reuse the
 * same run name.
 */
#include "backup/folder_backup.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "backup/archive_test_support.hpp"
#include "backup/restore_test_support.hpp"
#include "support/fixture_files.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::backup {
namespace {

namespace fs = std::filesystem;
using platform::FileOperation;
using testing::EngineSchema;
using testing::FolderSnapshot;
using testing::snapshot_folder;
using testing_support::ArchiveBench;
using testing_support::kBackupTimeText;
using testing_support::tree_difference;

// The library's folder as a copy must hold it: links left out.
FolderSnapshot without_links(FolderSnapshot snapshot) {
  // A snapshot records a link as text that starts with this marker, so links can be dropped by
  // content alone.
  std::erase_if(snapshot, [](const auto& entry) { return entry.second.starts_with("<link to "); });
  return snapshot;
}

// Moves a snapshot one level down, so that a snapshot of the library folder can be compared with
// one of the run folder that holds it. An entry m.db under "Engine Library" becomes "Engine
// Library/m.db".
FolderSnapshot under(const std::string& prefix, const FolderSnapshot& snapshot) {
  // The prefix needs an entry of its own, because a snapshot lists what is in a folder but not the
  // folder itself.
  FolderSnapshot moved{{prefix, "<folder>"}};
  for (const auto& [path, content] : snapshot) moved[prefix + "/" + path] = content;
  return moved;
}

TEST(FolderBackup, CopiesTheLibraryIntoADatedFolderWithItsManifest) {
  ArchiveBench bench(EngineSchema::V3_0_2);
  bench.library.add_history_database("hm.db", 2);
  // A number after the equals sign is the file's size, a trailing slash makes an empty folder and
  // an arrow makes a link. Music lies beside the library folder and so must stay out of the copy.
  testing::make_tree(bench.library.root(),
                     {"Engine Library/Extra/stems.bin=300", "Engine Library/Empty/",
                      "Engine Library/Database2/m.db-shm", "Engine Library/Database2/m.db-wal",
                      "Engine Library/link -> Extra/stems.bin", "Music/outside.mp3=50"});
  const FolderSnapshot source_before = snapshot_folder(bench.library.root());

  const auto result = create_library_backup(bench.environment, bench.library.root(), bench.out.path());
  ASSERT_TRUE(result.ok()) << result.error().message;
  const fs::path run = bench.out.path() / "EngineDJ_Backups" / "drive_2025-03-07_21-05-09";
  // Only three of the five files add bytes: the two databases and the 300 of stems.bin. The
  // companion files are made without a size and are empty, yet they count as files.
  const std::uint64_t bytes = fs::file_size(bench.library.main_database()) +
                              fs::file_size(bench.library.database_file("hm.db")) + 300;
  EXPECT_EQ(*result, (BackupResult{.destination = run.string(),
                                   .file_count = 5,
                                   .total_bytes = bytes,
                                   .database_integrity = "ok (2 databases)",
                                   .created_at = std::string(kBackupTimeText)}));
  // Compared as text, so the order of the fields is checked along with their names and values.
  EXPECT_EQ(compact_json(OrderedJson(*result)),
            compact_json(OrderedJson{{"destination", run.string()},
                                     {"fileCount", 5},
                                     {"totalBytes", bytes},
                                     {"databaseIntegrity", "ok (2 databases)"},
                                     {"createdAt", kBackupTimeText}}));

  // The library folder's folders and files, the companion files too; not
  // its link, nothing outside it; the manifest beside it.
  FolderSnapshot expected = under("Engine Library", without_links(snapshot_folder(bench.library.library_folder())));
  const std::string manifest = testing::read_file_bytes(run / "backup-manifest.json");
  // The manifest is put in as it was read, so the tree comparison only asks that it is there; its
  // text is checked on its own below.
  expected["backup-manifest.json"] = manifest;
  EXPECT_EQ(tree_difference(snapshot_folder(run), expected), "");
  // The databases are listed by name, hm.db before m.db, and the source is the folder that was
  // chosen, not the library folder inside it.
  EXPECT_EQ(manifest, "{\n"
                      "  \"application\": \"Vaskel\",\n"
                      "  \"applicationVersion\": \"1.5.4\",\n"
                      "  \"createdAt\": \"2025-03-07T21:05:09.120+01:00\",\n"
                      "  \"databaseIntegrity\": [\n"
                      "    {\n"
                      "      \"database\": \"hm.db\",\n"
                      "      \"integrity\": \"ok\"\n"
                      "    },\n"
                      "    {\n"
                      "      \"database\": \"m.db\",\n"
                      "      \"integrity\": \"ok\"\n"
                      "    }\n"
                      "  ],\n"
                      "  \"fileCount\": 5,\n"
                      "  \"library\": \"Engine Library\",\n"
                      "  \"source\": \"" + bench.library.root().string() + "\",\n"
                      "  \"totalBytes\": " + std::to_string(bytes) + "\n"
                      "}");
  EXPECT_EQ(tree_difference(snapshot_folder(bench.library.root()), source_before), "");
  // On the disk before it is reported.
  const auto& calls = bench.files.calls();
  // Calling back() on an empty list would be undefined, so the test stops here if nothing was
  // recorded.
  ASSERT_FALSE(calls.empty());
  // The sync has to be the last call: anything written after it could still be lost although the
  // backup was reported as done.
  EXPECT_EQ(calls.back(), std::make_pair(FileOperation::SyncFileSystem, run));
}

TEST(FolderBackup, NamesTheCopyEngineLibraryAndTheRunAfterTheChosenFolder) {
  ArchiveBench bench(EngineSchema::Minimal);
  const fs::path renamed = bench.library.root() / "ENGINE LIBRARY";
  // The library folder now differs in case from the usual name, so the paths below start from the
  // new one. The copy must carry the usual spelling again.
  fs::rename(bench.library.library_folder(), renamed);
  // The chosen folder may be the library folder or its Database2 folder. Its name only labels the
  // run; the copy holds the library folder in both cases.
  const struct {
    fs::path root;
    std::string run;
  } cases[] = {
      {renamed, "ENGINE LIBRARY_2025-03-07_21-05-09"},
      {renamed / "Database2", "Database2_2025-03-07_21-05-09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root.string());
    const auto result = create_library_backup(bench.environment, c.root, bench.out.path());
    ASSERT_TRUE(result.ok()) << result.error().message;
    const fs::path run = bench.out.path() / "EngineDJ_Backups" / c.run;
    EXPECT_EQ(result->destination, run.string());
    EXPECT_TRUE(fs::is_regular_file(run / "Engine Library" / "Database2" / "m.db"));
  }
  // Only the slash, the colon and the backslash become underscores. The other characters stay,
  // even those that some file systems refuse in names.
  EXPECT_EQ(sanitize_backup_label("a/b:c\\d *?<>|\""), "a_b_c_d *?<>|\"");
}

// The clock of the bench stands still, so the runs all ask for the same folder name and have to be
// told apart by a suffix.
TEST(FolderBackup, ASecondRunInTheSameSecondKeepsTheFirstOne) {
  ArchiveBench bench(EngineSchema::Minimal);
  bench.library.write_file("Engine Library/notes.txt", "notes");
  const auto first = create_library_backup(bench.environment, bench.library.root(), bench.out.path());
  ASSERT_TRUE(first.ok()) << first.error().message;
  const FolderSnapshot kept = snapshot_folder(first->destination);
  const std::string base = (bench.out.path() / "EngineDJ_Backups" / "drive_2025-03-07_21-05-09").string();

  // A failing run in that second leaves the first one alone as well.
  bench.files.add(
      {.operation = FileOperation::OpenFile, .path = bench.library.root() / "Engine Library/notes.txt", .error = EIO});
  // The fault is used up by this run, so the two runs after it succeed.
  const auto failed = create_library_backup(bench.environment, bench.library.root(), bench.out.path());
  ASSERT_FALSE(failed.ok());
  const auto second = create_library_backup(bench.environment, bench.library.root(), bench.out.path());
  const auto third = create_library_backup(bench.environment, bench.library.root(), bench.out.path());
  ASSERT_TRUE(second.ok() && third.ok());
  EXPECT_EQ(first->destination, base);
  // The suffix is _2 and not _3 because the failed run removed its own folder and so gave the name
  // free again.
  EXPECT_EQ(second->destination, base + "_2");
  EXPECT_EQ(third->destination, base + "_3");
  EXPECT_EQ(tree_difference(snapshot_folder(first->destination), kept), "");
}

TEST(FolderBackup, RefusesBeforeMakingAnything) {
  ArchiveBench bench(EngineSchema::Minimal);
  const fs::path root = bench.library.root();
  testing::make_tree(bench.out.path(), {"plain/", "file.txt"});
  testing::make_tree(root, {"Backups/", "Engine Library/Backups/"});
  // The link lies outside the source but leads into it, so comparing the paths as typed would not
  // notice it; both have to be resolved first.
  fs::create_symlink(root / "Backups", bench.out.path() / "linked");
  const std::string same_media = "Choose a location outside the Engine DJ USB. A backup on the same media is not safe.";
  // In the last case the destination is not below the chosen Database2 folder, but it is below the
  // library folder that would be copied. The check therefore has to use the library folder as well
  // as the chosen one.
  const struct {
    std::string name;
    fs::path root;
    fs::path destination;
    std::string message;
  } cases[] = {
      {"no root", root / "missing", bench.out.path(),
       "Cannot resolve source media: No such file or directory (os error 2)"},
      {"no library", bench.out.path() / "plain", bench.out.path(),
       "The selected source no longer contains an Engine DJ library."},
      {"no destination", root, bench.out.path() / "missing",
       "Cannot resolve backup destination: No such file or directory (os error 2)"},
      {"the root itself", root, root, same_media},
      {"inside the root", root, root / "Backups", same_media},
      {"inside the root by a link", root, bench.out.path() / "linked", same_media},
      {"inside the library beside the chosen database folder", bench.library.database_folder(),
       bench.library.library_folder() / "Backups", same_media},
  };
  // Taken after the folders and the link above were made, so that they count as present from the
  // start.
  const FolderSnapshot out_before = snapshot_folder(bench.out.path());
  const FolderSnapshot source_before = snapshot_folder(root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = create_library_backup(bench.environment, c.root, c.destination);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(tree_difference(snapshot_folder(bench.out.path()), out_before), "");
    EXPECT_EQ(tree_difference(snapshot_folder(root), source_before), "");
  }
  // A file as the destination gets as far as making the shared folder in it.
  const auto result = create_library_backup(bench.environment, root, bench.out.path() / "file.txt");
  // The path itself resolves, so the refusal comes only from creating EngineDJ_Backups below a
  // regular file, which the system answers with ENOTDIR, number 20.
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "Cannot create backup destination: Not a directory (os error 20)");
}

TEST(FolderBackup, RemovesItsRunFolderWhenItFails) {
  ArchiveBench bench(EngineSchema::Minimal);
  testing::make_tree(bench.library.root(), {"Engine Library/Extra/a.bin=10"});
  const fs::path run = bench.out.path() / "EngineDJ_Backups" / "drive_2025-03-07_21-05-09";
  const fs::path library = bench.library.library_folder();
  // The faults follow the course of a run: reading a folder, making one, reading a file, writing
  // one, the manifest and the last sync. The sync fault names no path, and its error is reported
  // under the manifest's message.
  const struct {
    std::string name;
    platform::FaultyFileSystem::Fault fault;
    std::string message;
  } cases[] = {
      {"an unreadable folder",
       {.operation = FileOperation::OpenDirectory, .path = library / "Extra", .error = EACCES},
       "Cannot read library folder: IO error for operation on " + (library / "Extra").string() +
           ": Permission denied (os error 13)"},
      {"a folder that cannot be made",
       {.operation = FileOperation::MakeDirectory, .path = run / "Engine Library" / "Extra", .error = ENOSPC},
       "Cannot create backup folder: No space left on device (os error 28)"},
      {"a file that cannot be read",
       {.operation = FileOperation::Read, .path = library / "Extra" / "a.bin", .error = EIO},
       "Cannot copy " + (library / "Extra" / "a.bin").string() + ": Input/output error (os error 5)"},
      {"a disk that runs full",
       {.operation = FileOperation::WriteAt, .path = run / "Engine Library" / "Database2" / "m.db", .error = ENOSPC},
       "Cannot copy " + bench.library.main_database().string() + ": No space left on device (os error 28)"},
      {"a manifest that cannot be written",
       {.operation = FileOperation::OpenFile, .path = run / "backup-manifest.json", .error = EROFS},
       "Cannot write backup manifest: Read-only file system (os error 30)"},
      {"a sync that fails", {.operation = FileOperation::SyncFileSystem, .error = EIO},
       "Cannot write backup manifest: Input/output error (os error 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each fault is spent by the run of its own case. Those that name a path below the run folder
    // match only while that folder has no suffix.
    bench.files.add(c.fault);
    const auto result = create_library_backup(bench.environment, bench.library.root(), bench.out.path());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.message);
    // The shared folder stays because other runs may live in it. The run folder must be gone, or
    // the next case would write to a folder ending in _2 and its fault would never be met.
    EXPECT_EQ(snapshot_folder(bench.out.path()), (FolderSnapshot{{"EngineDJ_Backups", "<folder>"}}));
  }
}

TEST(FolderBackup, ChecksEveryCopiedDatabaseAndRemovesACopyThatFails) {
  ArchiveBench bench(EngineSchema::Minimal);
  // A database file that is a link is not copied: nothing is left to check.
  const fs::path elsewhere = bench.out.path() / "elsewhere.db";
  // The real database waits in the destination folder, outside the library, while a link takes its
  // place.
  fs::rename(bench.library.main_database(), elsewhere);
  fs::create_symlink(elsewhere, bench.library.main_database());
  auto result = create_library_backup(bench.environment, bench.library.root(), bench.out.path());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "Backup contains no SQLite database files.");
  fs::remove(bench.library.main_database());
  // Moved back both for the checks that follow and so that the last snapshot finds nothing but the
  // shared folder.
  fs::rename(elsewhere, bench.library.main_database());

  testing::overstate_cell_count(bench.library.main_database(), "Track");
  std::string first_row;
  {
    // The block closes this connection before the backup reads the file.
    testing::SqliteFile db(bench.library.main_database());
    first_row = db.text("PRAGMA quick_check").value_or("");
  }
  result = create_library_backup(bench.environment, bench.library.root(), bench.out.path());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "Backup database m.db verification returned: " + first_row);

  // A.db sorts before m.db, which is still damaged, so the message names A.db and shows that the
  // check ends at the first failure.
  testing::make_tree(bench.library.database_folder(), {"A.db=64"});
  result = create_library_backup(bench.environment, bench.library.root(), bench.out.path());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "Backup verification failed for A.db: file is not a database");
  EXPECT_EQ(snapshot_folder(bench.out.path()), (FolderSnapshot{{"EngineDJ_Backups", "<folder>"}}));
}

}  // namespace
}  // namespace vaskel::backup
