/*
 * Runs restore_backup_archive on a target library and compares the whole tree, the result and the
 * exact error text. A restore checks its inputs, unpacks into a staging folder in the target,
 * checks the databases, moves the previous content into a rollback folder, moves the new content
 * in, checks again and then deletes both work folders. Archives come either from the bench or from
 * a writer here that can make entries no regular backup would hold. A fault-injecting file system
 * records the calls, makes chosen ones fail, or runs a hook just before one. Apart from the tests
 * of a failing undo, a refused or failed restore is expected to leave the target as it was.
 */
#include "backup/restore.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "backup/archive_inspection.hpp"
#include "backup/backup_manifest.hpp"
#include "backup/restore_test_support.hpp"
#include "support/raw_zip.hpp"
#include "support/fixture_files.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::backup {
namespace {

namespace fs = std::filesystem;
using platform::FileOperation;
using testing::EngineSchema;
using testing::FolderSnapshot;
using testing::RawZipEntry;
using testing::snapshot_folder;
using testing_support::kRollbackName;
using testing_support::kStagingName;
using testing_support::RestoreBench;

// Database mode replaces only the Database2 folder, complete mode the top level of the target, so
// tests of the swap run once for each.
constexpr BackupMode kModes[] = {BackupMode::Database, BackupMode::Complete};

std::string mode_text(BackupMode mode) { return std::string(backup_mode_name(mode)); }

// An archive written byte by byte: its manifest counts the payload's file
// entries and their bytes unless told other counts.
struct RawArchive {
  BackupMode mode = BackupMode::Complete;
  std::vector<RawZipEntry> payload;
  // Set only to make the manifest disagree with the payload; left empty, the true count is
  // written.
  std::optional<std::uint64_t> file_count;
  std::optional<std::uint64_t> total_bytes;
};

// Writes a zip with a matching manifest around the given payload and returns the path it was
// given. The entries go in unchecked, with names, modes and sizes as they stand, so a case can
// hold one flaw while the rest of the archive is in order.
fs::path write_raw_archive(const fs::path& path, const RawArchive& archive) {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  for (const RawZipEntry& entry : archive.payload) {
    // An entry whose name ends in a slash is a folder and counts neither as a file nor towards the
    // bytes.
    if (entry.name.ends_with('/')) continue;
    ++files;
    // The manifest follows the size an entry claims, not the size of its data. With 100 bytes that
    // claim to be 10 it adds 10, so manifest and entry agree and only unpacking can show the
    // difference.
    bytes += entry.claimed_uncompressed_size.value_or(entry.data.size());
  }
  const BackupManifest manifest{.format = "Vaskel Backup",
                                .format_version = 1,
                                .application = "Vaskel",
                                .application_version = "1.5.4",
                                .mode = archive.mode,
                                .created_at = "2025-03-07T21:05:09+01:00",
                                .source = "/media/dj/SOURCE",
                                .source_name = "SOURCE",
                                .file_count = archive.file_count.value_or(files),
                                .total_bytes = archive.total_bytes.value_or(bytes),
                                .database_integrity = "ok (1 databases)"};
  // The manifest comes first in the archive, ahead of the payload entries.
  std::vector<RawZipEntry> entries{{.name = "backup-manifest.json", .data = serialize_backup_manifest(manifest)}};
  entries.insert(entries.end(), archive.payload.begin(), archive.payload.end());
  testing::write_raw_zip(path, entries);
  return path;
}

// Asks SQLite directly instead of going through the code under test. An empty text stands for no
// row, so it can't be mistaken for "ok".
std::string quick_check_of(const fs::path& database) {
  testing::SqliteFile db(database);
  return db.text("PRAGMA quick_check").value_or("");
}

// The titles tell the archived state of the library from the later one: the archive was made while
// only "Before" existed.
std::vector<std::string> playlist_titles(const fs::path& database) {
  testing::SqliteFile db(database);
  std::vector<std::string> titles;
  for (const auto& value : db.column("SELECT title FROM Playlist ORDER BY id")) {
    titles.push_back(std::get<std::string>(value));
  }
  return titles;
}

TEST(Restore, GivesExactlyTheArchivesContentInEachMode) {
  for (const BackupMode mode : kModes) {
    SCOPED_TRACE(mode_text(mode));
    RestoreBench bench(EngineSchema::V3_0_2);
    // Inspected through the plain file system, so that these calls do not turn up in the recorded
    // list that is examined below.
    const auto inspected = inspect_backup_archive(bench.real, bench.archive(mode).string());
    ASSERT_TRUE(inspected.ok()) << inspected.error().message;
    // Makes sure the target really differs from the archive before the restore; otherwise finding
    // only "Before" afterwards would prove nothing.
    ASSERT_EQ(playlist_titles(bench.library.main_database()), (std::vector<std::string>{"Before", "After"}));

    const auto result = bench.restore(bench.archive(mode));
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(*result, (RestoreResult{.target = bench.target().string(),
                                      .mode = mode,
                                      .restored_file_count = inspected->file_count,
                                      .restored_bytes = inspected->total_bytes,
                                      .database_integrity = "ok (2 databases)"}));
    // The archive's payload and nothing else where it belongs; in database
    // mode everything outside "Engine Library/Database2" as it was, the
    // changed library folder and music included; no work folder left.
    EXPECT_EQ(testing_support::tree_difference(snapshot_folder(bench.target()), bench.restored_tree(mode)), "");
    EXPECT_EQ(quick_check_of(bench.library.main_database()), "ok");
    EXPECT_EQ(playlist_titles(bench.library.main_database()), (std::vector<std::string>{"Before"}));

    // The staged files reach the disk before the first rename, the
    // installed ones before the previous content is deleted.
    std::vector<std::pair<FileOperation, fs::path>> order;
    // Reduces the record to the calls whose order matters. Consecutive renames shrink to their
    // first one, since their number depends on the mode and on what the target holds.
    for (const auto& call : bench.files.calls()) {
      if (call.first == FileOperation::SyncFileSystem || call.first == FileOperation::RemoveAll ||
          (call.first == FileOperation::Rename && (order.empty() || order.back().first != FileOperation::Rename))) {
        order.push_back(call);
      }
    }
    // Must hold before order[1] is read below.
    ASSERT_EQ(order.size(), 5u);
    // In complete mode the first entry moved aside is the first the
    // listing gives, whichever that is.
    const fs::path first_moved = mode == BackupMode::Complete ? bench.target() / order[1].second.filename()
                                                              : bench.library.database_folder();
    // A rename is recorded under the path it moves from. Deleting the rollback folder before the
    // second sync could leave neither the old nor the new content on the disk after a power cut.
    EXPECT_EQ(order, (std::vector<std::pair<FileOperation, fs::path>>{
                         {FileOperation::SyncFileSystem, bench.staging()},
                         {FileOperation::Rename, first_moved},
                         {FileOperation::SyncFileSystem, bench.target()},
                         {FileOperation::RemoveAll, bench.rollback()},
                         {FileOperation::RemoveAll, bench.staging()}}));
  }
}

TEST(Restore, AnswersTheCommandAsJsonFieldByField) {
  // The byte count is the largest 64-bit unsigned value, 2 to the power of 64 minus 1. It has to
  // come out digit for digit, which a detour through a double or a signed number would not give.
  const RestoreResult result{.target = "/media/dj/USB",
                             .mode = BackupMode::Complete,
                             .restored_file_count = 7,
                             .restored_bytes = 18446744073709551615u,
                             .database_integrity = "ok (2 databases)"};
  EXPECT_EQ(compact_json(OrderedJson(result)),
            R"j({"target":"/media/dj/USB","mode":"complete","restoredFileCount":7,)j"
            R"j("restoredBytes":18446744073709551615,"databaseIntegrity":"ok (2 databases)"})j");
}

TEST(Restore, RefusesBeforeCreatingAnything) {
  RestoreBench bench(EngineSchema::Minimal);
  // The target folder; the out folder that holds the archives lies apart from it, as a restore
  // demands.
  const fs::path root = bench.target();
  const fs::path database = bench.archive(BackupMode::Database);
  const fs::path complete = bench.archive(BackupMode::Complete);
  const fs::path not_an_archive = bench.out.path() / "notes.vaskel-backup";
  // The folder plain holds music but no library, and the notes file has the right extension
  // without being a zip.
  testing::make_tree(bench.out.path(), {"notes.vaskel-backup=40", "plain/Music/a.mp3"});
  // Each case breaks one condition and leaves the others met, so the message shows which check
  // refused. A single byte in m.db-wal is enough for Engine DJ to be taken as running. A mount on
  // Music stops a complete restore, because Music would be moved; a database restore is stopped by
  // a mount on Database2.
  const struct {
    std::string name;
    std::function<void()> prepare;  // undone by `undo`
    std::function<void()> undo;
    fs::path archive;
    fs::path target;
    std::vector<fs::path> mounts;
    std::string message;
  } cases[] = {
      {"archive missing", {}, {}, bench.out.path() / "missing", root, {},
       "Cannot resolve the backup file: No such file or directory (os error 2)"},
      {"target missing", {}, {}, database, root / "missing", {},
       "Cannot resolve the restore target: No such file or directory (os error 2)"},
      {"archive inside the target",
       [&] { fs::copy_file(database, root / "Music" / "kept.vaskel-backup"); },
       [&] { fs::remove(root / "Music" / "kept.vaskel-backup"); }, root / "Music" / "kept.vaskel-backup", root, {},
       "Keep the backup file outside the Engine DJ source being restored."},
      {"no library", {}, {}, database, bench.out.path() / "plain", {},
       "The selected restore target is not an Engine DJ source."},
      {"the library folder itself", {}, {}, complete, bench.library.library_folder(), {},
       "Choose the drive or folder that holds the Engine Library folder: the selected restore target is the "
       "library folder itself or its Database2 folder."},
      {"the database folder itself", {}, {}, database, bench.library.database_folder(), {},
       "Choose the drive or folder that holds the Engine Library folder: the selected restore target is the "
       "library folder itself or its Database2 folder."},
      {"Engine DJ running",
       [&] { bench.library.write_file("Engine Library/Database2/m.db-wal", "w"); },
       [&] { fs::remove(bench.library.database_file("m.db-wal")); }, database, root, {},
       "Close Engine DJ before restoring a backup."},
      {"not an archive", {}, {}, not_an_archive, root, {},
       "The selected file is not a valid Vaskel backup: Not a zip archive"},
      {"a drive mounted in a complete target", {}, {}, complete, root, {root / "Music"},
       "The restore target holds another mounted drive at " + (root / "Music").string() +
           ": unmount it before restoring the backup."},
      {"a drive mounted on the database folder", {}, {}, database, root, {bench.library.database_folder()},
       "The restore target holds another mounted drive at " + bench.library.database_folder().string() +
           ": unmount it before restoring the backup."},
  };
  // Taken one level above the target, so that anything made beside it would show as well.
  const FolderSnapshot around = snapshot_folder(root.parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Most cases need no preparation; their function is empty, and calling an empty std::function
    // throws.
    if (c.prepare) c.prepare();
    const auto result = restore_backup_archive(bench.environment, c.mounts, c.archive.string(), c.target.string());
    // Runs before the assertions, because a failing ASSERT leaves the test at once, and because
    // the snapshot below must not see the prepared file.
    if (c.undo) c.undo();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(testing_support::tree_difference(snapshot_folder(root.parent_path()), around), "");
  }
  // Nothing was made at all, and no staging folder was even tried.
  for (const auto& [operation, path] : bench.files.calls()) {
    // The snapshots would miss a folder that was made and removed again, but the recorded calls
    // would not.
    EXPECT_NE(operation, FileOperation::MakeDirectory) << path;
  }
}

// The counterpart to the refusals above: a mount point matters only when it lies inside a folder
// the restore is about to move.
TEST(Restore, MindsOnlyTheMountPointsInsideWhatItReplaces) {
  for (const BackupMode mode : kModes) {
    SCOPED_TRACE(mode_text(mode));
    RestoreBench bench(EngineSchema::Minimal);
    // The target may be a mount point itself; in database mode the rest of
    // the drive does not move.
    std::vector<fs::path> mounts{"/", bench.target()};
    // The same mount on Music makes a complete restore refuse, since there the folder would have
    // to move.
    if (mode == BackupMode::Database) mounts.push_back(bench.target() / "Music");
    const auto result = bench.restore(bench.archive(mode), mounts);
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(testing_support::tree_difference(snapshot_folder(bench.target()), bench.restored_tree(mode)), "");
  }
}

TEST(Restore, RefusesUnsafeArchivesWithoutWritingAnything) {
  RestoreBench bench(EngineSchema::Minimal);
  // A real database, so that cases which add one bad entry to it can't fail for want of a library.
  const std::string db = testing::read_file_bytes(bench.library.main_database());
  const RawZipEntry good{.name = "payload/Engine Library/Database2/m.db", .data = db};
  // Every entry made this way has four bytes, which is where the "+ 4" in the byte counts comes
  // from.
  const auto file = [](std::string name) { return RawZipEntry{.name = std::move(name), .data = "data"}; };
  // Where a case has two flaws, the message tells which check comes first. "One file more" holds
  // two files against a count of 1, and the second also has a climbing name: the count is
  // reported, not the path. "More bytes than the entry says" unpacks to 100 bytes where 10 are
  // claimed. The modes 0120777 and 0020666 carry the Unix type bits of a symbolic link and a
  // character device.
  const struct {
    std::string name;
    RawArchive archive;
    std::string message;
  } cases[] = {
      {"climbing out", {.payload = {good, file("../evil")}}, "The backup contains an unsafe path."},
      {"absolute", {.payload = {file("/tmp/evil"), good}}, "The backup contains an unsafe path."},
      {"a drive", {.payload = {good, file("C:/x")}}, "The backup contains an unsafe path."},
      {"climbing back in", {.payload = {good, file("payload/../evil")}}, "The backup contains an unsafe path."},
      {"climbing inside", {.payload = {good, file("payload/a/../b")}}, "The backup contains an unsafe path."},
      {"a backslash", {.payload = {good, file("payload\\..\\..\\evil")}}, "The backup contains an unsafe path."},
      {"a backslash in a name", {.payload = {good, file("payload/Music/a\\b.mp3")}},
       "The backup contains an unsafe path."},
      {"an unsafe folder entry", {.payload = {good, {.name = "../up/"}}}, "The backup contains an unsafe path."},
      {"outside the payload", {.payload = {good, file("notes/readme.txt")}},
       "The backup contains an invalid payload path."},
      {"the payload folder as a file", {.payload = {good, file("payload")}},
       "The backup contains an empty payload path."},
      {"the same file twice", {.payload = {good, good}},
       "The backup contains two entries for Engine Library/Database2/m.db, so a restore would lose one of them."},
      {"the same file by another spelling", {.payload = {good, file("payload//Engine Library/./Database2/m.db")}},
       "The backup contains two entries for Engine Library/Database2/m.db, so a restore would lose one of them."},
      {"a file where a folder goes", {.payload = {file("payload/Music"), good, file("payload/Music/a.mp3")}},
       "The backup contains two entries for Music, so a restore would lose one of them."},
      {"a link", {.payload = {good, {.name = "payload/Music/link", .data = "/etc/passwd", .unix_mode = 0120777}}},
       "The backup contains payload/Music/link, which is a link or special file: a restore makes only folders "
       "and regular files."},
      {"a device", {.payload = {good, {.name = "payload/dev", .unix_mode = 0020666}}},
       "The backup contains payload/dev, which is a link or special file: a restore makes only folders and "
       "regular files."},
      {"one file more than the manifest says",
       {.payload = {good, file("payload/../evil")}, .file_count = 1, .total_bytes = db.size() + 4},
       "The backup payload does not match its manifest."},
      {"more bytes than the manifest says", {.payload = {good, file("payload/a")}, .total_bytes = db.size()},
       "The backup payload does not match its manifest."},
      {"more bytes than the entry says",
       {.payload = {good, {.name = "payload/a", .data = std::string(100, 'a'), .claimed_uncompressed_size = 10}}},
       "The backup payload does not match its manifest."},
      {"one file fewer than the manifest says", {.payload = {good}, .file_count = 2, .total_bytes = db.size()},
       "The backup payload is incomplete or does not match its manifest."},
      {"a payload without library", {.payload = {file("payload/Music/a.mp3")}},
       "The backup contains no SQLite database files."},
      {"a database that is none", {.payload = {{.name = good.name, .data = std::string(4096, 'x')}}},
       "Backup verification failed for m.db: file is not a database"},
  };
  const FolderSnapshot around = snapshot_folder(bench.target().parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes to the same path, which lies outside the target and so does not show in the
    // snapshots.
    const fs::path archive = write_raw_archive(bench.out.path() / "raw.vaskel-backup", c.archive);
    const auto result = bench.restore(archive);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.message);
    // The target as it was, its staging folder gone, and nothing beside it.
    EXPECT_EQ(testing_support::tree_difference(snapshot_folder(bench.target().parent_path()), around), "");
    // An absolute name would land outside the folder the snapshots cover, so its place is looked
    // at directly.
    EXPECT_FALSE(fs::exists("/tmp/evil"));
  }
}

TEST(Restore, ReadsPayloadNamesAsPathsAndSkipsFolderEntries) {
  RestoreBench bench(EngineSchema::Minimal);
  const std::string db = testing::read_file_bytes(bench.library.main_database());
  // Mixes names that are odd but allowed, such as a doubled slash, a "." part and letters beyond
  // ASCII, with one entry that has to be refused.
  const fs::path archive = write_raw_archive(
      bench.out.path() / "raw.vaskel-backup",
      {.payload = {{.name = "payload/"},
                   {.name = "payload//Engine Library/./Database2/m.db", .data = db, .deflate = true},
                   {.name = "payload/Music/", .unix_mode = 040755},
                   {.name = "payload/Música/Ñandú.flac", .data = "flac", .unix_mode = 0100644},
                   {.name = "backup-manifest.json/notes"}}});
  // "backup-manifest.json/notes" would be a file outside the payload: only
  // the exact name is the manifest.
  auto result = bench.restore(archive);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "The backup contains an invalid payload path.");

  // The same payload without the refused entry, written over the first archive.
  write_raw_archive(archive, {.payload = {{.name = "payload/"},
                                          {.name = "payload//Engine Library/./Database2/m.db", .data = db,
                                           .deflate = true},
                                          {.name = "payload/Music/", .unix_mode = 040755},
                                          {.name = "payload/Música/Ñandú.flac", .data = "flac",
                                           .unix_mode = 0100644}}});
  result = bench.restore(archive);
  ASSERT_TRUE(result.ok()) << result.error().message;
  // Two files count, m.db and the flac file; the folder entries do not. The bytes are the database
  // and the four of "flac".
  EXPECT_EQ(result->restored_file_count, 2u);
  EXPECT_EQ(result->restored_bytes, db.size() + 4);
  // There is no Music folder here: the archive names it only as a folder entry, and those create
  // nothing. Folders come into being only as parents of files.
  EXPECT_EQ(snapshot_folder(bench.target()), (FolderSnapshot{{"Engine Library", "<folder>"},
                                                             {"Engine Library/Database2", "<folder>"},
                                                             {"Engine Library/Database2/m.db", db},
                                                             {"Música", "<folder>"},
                                                             {"Música/Ñandú.flac", "flac"},
                                                             // the volume's own, left in place
                                                             {"System Volume Information", "<folder>"},
                                                             {"System Volume Information/guid", "xxxx"}}));
}

TEST(Restore, RefusesNamesThatOnlyLetterCaseTellsApartWhereTheTargetIgnoresCase) {
  RestoreBench bench(EngineSchema::Minimal);
  const std::string db = testing::read_file_bytes(bench.library.main_database());
  // Stays in each case, so that the clash of names is the only reason to refuse.
  const RawZipEntry good{.name = "payload/Engine Library/Database2/m.db", .data = db};
  // The clash is reported at the first part of the path that differs. Music/a.mp3 and music/b.mp3
  // are different files, but their folders would merge, so the message names the folders. A file
  // can clash with a folder in the same way.
  const struct {
    std::string name;
    std::vector<RawZipEntry> payload;
    std::string message;
  } cases[] = {
      {"two files", {good, {.name = "payload/Music/Track.mp3"}, {.name = "payload/Music/TRACK.mp3"}},
       "The backup contains Music/Track.mp3 and Music/TRACK.mp3, which differ only in letter case: the restore "
       "target does not tell letter case apart, so one would take the other's place."},
      {"two folders", {good, {.name = "payload/Music/a.mp3"}, {.name = "payload/music/b.mp3"}},
       "The backup contains Music and music, which differ only in letter case: the restore target does not tell "
       "letter case apart, so one would take the other's place."},
      {"a folder and a file", {good, {.name = "payload/engine library"}},
       "The backup contains Engine Library and engine library, which differ only in letter case: the restore "
       "target does not tell letter case apart, so one would take the other's place."},
  };
  // The staging name in capitals. Its digits are the bench's fixed time, 2025-03-07 21:05:09, so
  // the name is known before the restore runs.
  const fs::path capitals = bench.target() / ".VASKEL-RESTORE-STAGING-20250307210509";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path archive = write_raw_archive(bench.out.path() / "raw.vaskel-backup", {.payload = c.payload});
    // A file system that ignores case finds the staging folder under its
    // name in capitals; a hook stands in for one.
    bench.files.add({.operation = FileOperation::LinkStatus,
                     .path = capitals,
                     .before = [&] { fs::create_directory(capitals); }});
    // The hook has only been registered so far, so the folder in capitals is not part of this
    // snapshot.
    const FolderSnapshot before = snapshot_folder(bench.target());
    auto result = bench.restore(archive);
    // Removed by the test, which made it through the hook; left in place, it would spoil the
    // comparison and the next case.
    fs::remove(capitals);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(testing_support::tree_difference(snapshot_folder(bench.target()), before), "");
  }
  // Where case tells names apart, the same names are restored as they are.
  const fs::path archive = write_raw_archive(bench.out.path() / "raw.vaskel-backup", {.payload = cases[1].payload});
  // No hook is waiting now, so the look for the name in capitals finds nothing and the target
  // counts as one that tells case apart. This needs the test's own temporary folder to be on such
  // a file system.
  const auto result = bench.restore(archive);
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_TRUE(fs::exists(bench.target() / "Music" / "a.mp3"));
  EXPECT_TRUE(fs::exists(bench.target() / "music" / "b.mp3"));
}

TEST(Restore, KeepsAnEarlierRollbackFolderThatHoldsFilesAndClearsOtherWorkFolders) {
  RestoreBench bench(EngineSchema::Minimal);
  // Three leftovers with earlier times in their names: a rollback folder with a file in it, which
  // may be the only copy of that file, an empty rollback folder, and a staging folder with a
  // partly unpacked file. Only the first must survive.
  testing::make_tree(bench.target(), {".vaskel-restore-rollback-20240101000000/Music/old.mp3=9",
                                      ".vaskel-restore-rollback-20240101000001/",
                                      ".vaskel-restore-staging-20240101000000/Music/partial.mp3=2"});
  const FolderSnapshot kept = snapshot_folder(bench.target() / ".vaskel-restore-rollback-20240101000000");
  const auto result = bench.restore(bench.archive(BackupMode::Complete));
  ASSERT_TRUE(result.ok()) << result.error().message;
  FolderSnapshot expected = bench.restored_tree(BackupMode::Complete);
  // The snapshot in kept lists only what is inside the folder, so the folder itself is added by
  // hand.
  expected[".vaskel-restore-rollback-20240101000000"] = "<folder>";
  for (const auto& [path, content] : kept) expected[".vaskel-restore-rollback-20240101000000/" + path] = content;
  EXPECT_EQ(testing_support::tree_difference(snapshot_folder(bench.target()), expected), "");

  // A database restore leaves the whole top level alone.
  RestoreBench second(EngineSchema::Minimal);
  // A staging folder like the one a complete restore cleared above; here it has to survive.
  testing::make_tree(second.target(), {".vaskel-restore-staging-20240101000000/x=1"});
  ASSERT_TRUE(second.restore(second.archive(BackupMode::Database)).ok());
  EXPECT_EQ(snapshot_folder(second.target()).count(".vaskel-restore-staging-20240101000000/x"), 1u);
}

TEST(Restore, LeavesTheVolumesOwnEntriesOfACompleteTargetInPlace) {
  RestoreBench bench(EngineSchema::Minimal);
  // Two lost+found folders at different depths: the one at the top belongs to the volume, the one
  // in Music is ordinary content.
  testing::make_tree(bench.target(), {"lost+found/#12=4", ".Trash-1000/files/gone.mp3=3", "Music/lost+found/x=2"});
  const FolderSnapshot before = snapshot_folder(bench.target());
  // A normal user may not move ext4's root-only lost+found.
  bench.files.add({.operation = FileOperation::Rename, .path = bench.target() / "lost+found", .error = EACCES});
  // Succeeds only if the restore never tries to move lost+found, since that rename would fail and
  // end it.
  const auto result = bench.restore(bench.archive(BackupMode::Complete));
  ASSERT_TRUE(result.ok()) << result.error().message;
  // The archive's content, and the volume's own entries as they were; a
  // lost+found below the top is the user's and is replaced like the rest.
  FolderSnapshot expected = bench.restored_tree(BackupMode::Complete);
  for (const auto& [path, content] : before) {
    // Compares the start of the whole path, so it takes in the files below these folders but not
    // Music/lost+found, whose path starts with Music.
    if (path.starts_with("lost+found") || path.starts_with(".Trash-1000") || path.starts_with("System Volume")) {
      expected[path] = content;
    }
  }
  EXPECT_EQ(testing_support::tree_difference(snapshot_folder(bench.target()), expected), "");
  EXPECT_FALSE(fs::exists(bench.target() / "Music" / "lost+found"));

  // An archive that holds a trash folder, as archives made before it was
  // left out may: the target's own stays, the archive's is not installed.
  const std::string db = testing::read_file_bytes(bench.library.main_database());
  // One trash folder has a namesake in the target and the other has none, so both are covered:
  // neither may be merged or newly made.
  const fs::path archive = write_raw_archive(
      bench.out.path() / "raw.vaskel-backup",
      {.payload = {{.name = "payload/Engine Library/Database2/m.db", .data = db},
                   {.name = "payload/.Trash-1000/files/old.mp3", .data = "old"},
                   {.name = "payload/.Trash-1001/files/other.mp3", .data = "other"}}});
  const auto second = bench.restore(archive);
  ASSERT_TRUE(second.ok()) << second.error().message;
  // The trash files still count as restored, since the number follows the archive's files and not
  // what ends up in place: m.db and the two trash files make 3.
  EXPECT_EQ(second->restored_file_count, 3u);
  const FolderSnapshot after = snapshot_folder(bench.target());
  // Fixture files are filled with the letter x up to their size, so gone.mp3 is three of them.
  EXPECT_EQ(after.at(".Trash-1000/files/gone.mp3"), std::string(3, 'x'));
  EXPECT_FALSE(after.contains(".Trash-1000/files/old.mp3"));
  EXPECT_FALSE(after.contains(".Trash-1001"));
  EXPECT_EQ(after.at("lost+found/#12"), std::string(4, 'x'));
}

TEST(Restore, NeverReplacesAWorkFolderThatIsThereAlready) {
  // An earlier restore in the same second, or its leftovers: even an empty
  // folder is not replaced by a rename.
  const struct {
    BackupMode mode;
    std::string taken;
    std::string message;
  } cases[] = {
      {BackupMode::Database, kStagingName, "Cannot create restore staging folder: File exists (os error 17)"},
      {BackupMode::Database, kRollbackName,
       "Cannot protect the current database before restore: File exists (os error 17)"},
      {BackupMode::Complete, kRollbackName, "Cannot create restore rollback folder: File exists (os error 17)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(mode_text(c.mode) + " " + c.taken);
    RestoreBench bench(EngineSchema::Minimal);
    // The trailing slash makes an empty folder, the one kind that a plain rename on Linux would
    // replace without an error.
    testing::make_tree(bench.target(), {c.taken + "/"});
    const FolderSnapshot before = snapshot_folder(bench.target());
    const auto result = bench.restore(bench.archive(c.mode));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.message);
    // The folder that was in the way is part of the first snapshot, so it must still be there,
    // while a staging folder made by this run must be gone.
    EXPECT_EQ(testing_support::tree_difference(snapshot_folder(bench.target()), before), "");
  }
}

TEST(Restore, PutsThePreviousContentBackWhenTheInstalledDatabasesFailTheirCheck) {
  for (const BackupMode mode : kModes) {
    SCOPED_TRACE(mode_text(mode));
    RestoreBench bench(EngineSchema::Minimal);
    // The staged databases passed; damaged just as they are moved in, the
    // installed ones do not.
    const fs::path moved_in = mode == BackupMode::Complete ? bench.staging() / "Engine Library"
                                                           : bench.staging() / "Engine Library" / "Database2";
    // The hook runs before the rename, so the database is still at its staged path when it is
    // damaged.
    const fs::path staged_main = bench.staging() / "Engine Library" / "Database2" / "m.db";
    // Declared out here because the hook fills it by reference during the restore and the message
    // is compared with it afterwards.
    std::string first_row;
    bench.files.add({.operation = FileOperation::Rename, .path = moved_in, .before = [&] {
                       testing::overstate_cell_count(staged_main, "Playlist");
                       first_row = quick_check_of(staged_main);
                     }});
    const auto result = bench.restore(bench.archive(mode));
    ASSERT_FALSE(result.ok());
    // Confirms that the damage is one quick_check notices.
    ASSERT_NE(first_row, "ok");
    // The text ends with SQLite's row. Had the undo been incomplete, a further sentence would
    // follow, so equality also shows that it went through.
    EXPECT_EQ(result.error().message, "Database m.db verification returned: " + first_row);
    EXPECT_EQ(testing_support::tree_difference(snapshot_folder(bench.target()), bench.original), "");
  }
}

TEST(Restore, MovesEveryEntryBackWhenOneCannotBeMovedAside) {
  RestoreBench bench(EngineSchema::Minimal);
  // The listing gives the entries in no fixed order, so Music may come first or after others were
  // moved aside. The expected result is the same: whatever was moved has to come back.
  bench.files.add({.operation = FileOperation::Rename, .path = bench.target() / "Music", .error = EBUSY});
  const auto result = bench.restore(bench.archive(BackupMode::Complete));
  ASSERT_FALSE(result.ok());
  // The message names the entry that would not move, and EBUSY is number 16 on Linux.
  EXPECT_EQ(result.error().message, "Cannot move Music during restore: Device or resource busy (os error 16)");
  EXPECT_EQ(testing_support::tree_difference(snapshot_folder(bench.target()), bench.original), "");
}

// Here the undo itself is made to fail, which is the one situation where the target may stay
// incomplete. The previous files must then still exist in the rollback folder, and the message has
// to say so.
TEST(Restore, SaysWhereThePreviousFilesAreWhenTheUndoFails) {
  for (const BackupMode mode : kModes) {
    SCOPED_TRACE(mode_text(mode));
    RestoreBench bench(EngineSchema::Minimal);
    // The check of the installed databases fails, and then every rename
    // back fails too.
    const fs::path moved_in = mode == BackupMode::Complete ? bench.staging() / "Engine Library"
                                                           : bench.staging() / "Engine Library" / "Database2";
    const fs::path staged_main = bench.staging() / "Engine Library" / "Database2" / "m.db";
    // The damage passes the check of the staged files, which is already over, and makes the second
    // check fail, which starts the undo.
    bench.files.add({.operation = FileOperation::Rename, .path = moved_in, .before = [&] {
                       testing::overstate_cell_count(staged_main, "Playlist");
                     }});
    // These are the sources of the renames back. In database mode the rollback folder is the moved
    // Database2 folder itself, so it moves as a whole; in complete mode the entries inside it move
    // one by one. Faults for paths that a mode does not rename are simply never met.
    for (const fs::path& back : {bench.rollback(), bench.rollback() / "Engine Library", bench.rollback() / "Music"}) {
      bench.files.add({.operation = FileOperation::Rename, .path = back, .error = EIO});
    }
    const auto result = bench.restore(bench.archive(mode));
    ASSERT_FALSE(result.ok());
    // The first cause stays at the front of the message, so the failed undo does not hide why the
    // restore failed.
    EXPECT_TRUE(result.error().message.starts_with("Database m.db verification returned: "))
        << result.error().message;
    EXPECT_TRUE(result.error().message.ends_with(
        ". The restore could not put every previous file back: those missing from the restore target are kept in " +
        bench.rollback().string() + "."))
        << result.error().message;
    // An empty list means that each previous file was found in the target or in the rollback
    // folder.
    EXPECT_EQ(testing_support::lost_files(bench.original, bench.target(), bench.rollback(), mode),
              std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(bench.rollback()));
    // The staging folder holds only content that the archive still has, so it goes even now, while
    // the rollback folder may hold the last copy of the previous files.
    EXPECT_FALSE(fs::exists(bench.staging()));
  }
}

}  // namespace
}  // namespace vaskel::backup
