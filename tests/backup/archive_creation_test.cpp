/*
 * Creates backup archives from temporary libraries and inspects them both through the central
 * directory and with the unzip program. ArchiveBench supplies the parts that the tests share: a
 * library as the source, an output folder, and a file layer in which a chosen operation can be
 * made to fail. The refusal and fault tests are tables run by expect_refusals, which compares
 * folder snapshots taken around the call. Their preparation must therefore be finished before the
 * first snapshot. The remaining tests cover leftover temporary files, empty side files, sizes
 * beyond 32 bits and the proposed file name.
 */
#include "backup/archive_creation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <cstdlib>
#include <functional>

#include "backup/archive_test_support.hpp"
#include "backup/backup_manifest.hpp"
#include "backup/source_listing.hpp"
#include "platform/scripted_dialogs.hpp"
#include "support/fifo_readers.hpp"
#include "support/folder_files.hpp"
#include "support/raw_zip.hpp"
#include "support/fixture_files.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::backup {
namespace {

namespace fs = std::filesystem;
using platform::FileOperation;
using testing::EngineSchema;
using testing::snapshot_folder;
using testing_support::ArchiveBench;
using testing_support::kBackupTimeText;

// Bit 11 of a ZIP entry's general purpose flags, 0x0800, which declares the entry name to be
// UTF-8.
constexpr std::uint16_t kLanguageEncodingFlag = 1u << 11;

// Keeps the order of the central directory, so comparing the result with a vector checks the order
// of the entries as well as their names.
std::vector<std::string> entry_names(const fs::path& archive) {
  std::vector<std::string> names;
  for (const auto& entry : testing::read_central_directory(archive)) names.push_back(entry.name);
  return names;
}

std::uint64_t size_of(const fs::path& path) { return fs::file_size(path); }

// Backs up the same library twice, once named by its drive and once by its library folder. Both
// passes write to one destination, so the second also shows that an existing archive is replaced.
TEST(BackupArchive, HoldsTheManifestAndTheDatabaseFilesInDatabaseMode) {
  ArchiveBench bench(EngineSchema::V3_0_2);
  // A second database makes both the order of the entries and the count in the integrity text
  // visible.
  bench.library.add_history_database("hm.db", 3);
  bench.library.write_file("Music/a.mp3", "not in a database backup");
  const fs::path drive = bench.library.root();
  const fs::path database = bench.library.database_folder();
  // Taken once, before either pass, so a change made by the first pass would still show in the
  // second.
  const auto source_before = snapshot_folder(drive);
  const std::string destination = (bench.out.path() / "set.vaskel-backup").string();

  for (const fs::path& root : {drive, bench.library.library_folder()}) {
    SCOPED_TRACE(root.string());
    const auto result = create_backup_archive(bench.environment, root, destination, BackupMode::Database);
    ASSERT_TRUE(result.ok()) << result.error().message;
    // The manifest is not part of the totals: the archive has three entries, while the file count
    // is 2 and the bytes are those of the two databases.
    const std::uint64_t total = size_of(database / "hm.db") + size_of(database / "m.db");
    EXPECT_EQ(*result, (BackupArchiveResult{.destination = destination,
                                            .mode = BackupMode::Database,
                                            .file_count = 2,
                                            .total_bytes = total,
                                            .database_integrity = "ok (2 databases)",
                                            .created_at = std::string(kBackupTimeText)}));

    // Exactly the manifest, then the databases in order; the manifest
    // deflated, the payload stored, every entry of 1980-01-01 00:00:00.
    const auto entries = testing::read_central_directory(destination);
    // The payload paths start at "Engine Library" in both passes, even when the root given is that
    // folder itself.
    ASSERT_EQ(entry_names(destination),
              (std::vector<std::string>{"backup-manifest.json", "payload/Engine Library/Database2/hm.db",
                                        "payload/Engine Library/Database2/m.db"}));
    // Method 8 is deflate and 0 is stored. A DOS date holds years since 1980 from bit 9, the month
    // from bit 5 and the day in the low bits, so 1980-01-01 is (0 << 9) | (1 << 5) | 1 = 0x0021.
    // The fixed time keeps the entries independent of the files' own timestamps.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(entries[i].name);
      EXPECT_EQ(entries[i].method, i == 0 ? 8 : 0);
      EXPECT_EQ(entries[i].dos_date, 0x0021);
      EXPECT_EQ(entries[i].dos_time, 0x0000);
      EXPECT_EQ(entries[i].flags & kLanguageEncodingFlag, 0);
      EXPECT_FALSE(entries[i].zip64_extra);
      // ZIP stores each name twice, in the local header and in the central directory, and the two
      // have to agree.
      EXPECT_EQ(entries[i].local_name, entries[i].name);
    }
    const auto tested = testing_support::test_with_unzip(destination);
    EXPECT_EQ(tested.status, 0) << tested.output;

    // The source and its name follow the root as it was given, so the expected manifest differs
    // between the two passes.
    const BackupManifest expected{.format = "Vaskel Backup",
                                  .format_version = 1,
                                  .application = "Vaskel",
                                  .application_version = "1.5.4",
                                  .mode = BackupMode::Database,
                                  .created_at = std::string(kBackupTimeText),
                                  .source = root.string(),
                                  .source_name = backup_source_name(root),
                                  .file_count = 2,
                                  .total_bytes = total,
                                  .database_integrity = "ok (2 databases)"};
    // Compared as serialized text, so the layout and order of the fields count along with their
    // values.
    EXPECT_EQ(testing_support::extract_with_unzip(destination, "backup-manifest.json"),
              serialize_backup_manifest(expected));
    EXPECT_EQ(testing_support::extract_with_unzip(destination, "payload/Engine Library/Database2/m.db"),
              testing::read_file_bytes(database / "m.db"));
    // Nothing beside the archive, and the source as it was.
    EXPECT_EQ(snapshot_folder(bench.out.path()).size(), 1u);
    EXPECT_EQ(snapshot_folder(drive), source_before);
  }
}

// The tree mixes ordinary files with the things a complete backup passes over: system folders, the
// recycle bin, a rollback folder left by a restore, an empty folder and a symbolic link.
TEST(BackupArchive, HoldsEveryFileButTheVolumesOwnInCompleteMode) {
  ArchiveBench bench(EngineSchema::V3_0_2);
  // In this notation "=2000" gives a file of 2000 'x' bytes, a closing slash gives a folder, "->"
  // gives a link, and a bare name gives an empty file. The empty m.db-wal is therefore archived
  // but adds nothing to the total.
  testing::make_tree(bench.library.root(),
                     {"Music/Artist/Track.mp3=2000", "Música/Ñandú.flac=10", "Music/empty/",
                      "System Volume Information/IndexerVolumeGuid=40", "$RECYCLE.BIN/old.mp3=5",
                      ".vaskel-restore-rollback-20250101000000/Engine Library/Database2/m.db=8",
                      "Engine Library/Database2/m.db-wal", "link -> Music/Artist/Track.mp3"});
  const std::string destination = (bench.out.path() / "all.vaskel-backup").string();
  const auto result = create_backup_archive(bench.environment, bench.library.root(), destination,
                                            BackupMode::Complete);
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(entry_names(destination),
            (std::vector<std::string>{"backup-manifest.json", "payload/Engine Library/Database2/m.db",
                                      "payload/Engine Library/Database2/m.db-wal",
                                      "payload/Music/Artist/Track.mp3", "payload/Música/Ñandú.flac"}));
  EXPECT_EQ(result->file_count, 4u);
  // Beyond the main database the payload is 2000 bytes of Track.mp3 and 10 of the flac file, which
  // gives 2010.
  EXPECT_EQ(result->total_bytes, size_of(bench.library.main_database()) + 2010);
  // Counts checked databases, not files: four files went in, and one of them is a database.
  EXPECT_EQ(result->database_integrity, "ok (1 databases)");
  // A name with letters beyond ASCII is marked as UTF-8.
  for (const auto& entry : testing::read_central_directory(destination)) {
    SCOPED_TRACE(entry.name);
    // Where char is signed, bytes from 0x80 up are negative and the comparison would be false for
    // all of them, hence the cast.
    const bool beyond_ascii = std::any_of(entry.name.begin(), entry.name.end(),
                                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    EXPECT_EQ((entry.flags & kLanguageEncodingFlag) != 0, beyond_ascii);
  }
  const auto tested = testing_support::test_with_unzip(destination);
  EXPECT_EQ(tested.status, 0) << tested.output;
  EXPECT_EQ(testing_support::extract_with_unzip(destination, "payload/Music/Artist/Track.mp3"), std::string(2000, 'x'));
}

TEST(BackupArchive, LeavesOutTheLinuxVolumesOwnEntriesInCompleteMode) {
  ArchiveBench bench(EngineSchema::Minimal);
  const fs::path root = bench.library.root();
  // The same folder name appears at two depths. At the top of the volume it is left out; below
  // Music it is the user's own folder, and its file is kept.
  testing::make_tree(root, {"lost+found/#12=4", ".Trash-1000/files/gone.mp3=3", ".Trash/1000/files/old.mp3=2",
                            "Music/a.mp3=5", "Music/lost+found/kept.mp3=6"});
  // ext4's lost+found is root's alone: a normal user cannot even open it.
  bench.files.add({.operation = FileOperation::OpenDirectory, .path = root / "lost+found", .error = EACCES});
  const std::string destination = (bench.out.path() / "all.vaskel-backup").string();
  const auto result = create_backup_archive(bench.environment, root, destination, BackupMode::Complete);
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(entry_names(destination),
            (std::vector<std::string>{"backup-manifest.json", "payload/Engine Library/Database2/m.db",
                                      "payload/Music/a.mp3", "payload/Music/lost+found/kept.mp3"}));
  // The 11 bytes are a.mp3 with 5 and kept.mp3 with 6.
  EXPECT_EQ(result->total_bytes, size_of(bench.library.main_database()) + 11);
}

// One row of a refusal table. Paths and messages are functions because they depend on the
// temporary folders of a bench that does not exist until expect_refusals runs the row.
struct RefusalCase {
  std::string name;
  std::function<void(ArchiveBench&)> prepare;  // changes the source or arms a fault
  // Called after `prepare`, so it sees the source as the preparation left it.
  std::function<fs::path(ArchiveBench&)> root;
  std::function<std::string(ArchiveBench&)> destination;
  BackupMode mode;
  // Evaluated after the backup has failed, on the same bench, so it may look into the source to
  // work out the expected text.
  std::function<std::string(ArchiveBench&)> message;
};

fs::path drive_root(ArchiveBench& bench) { return bench.library.root(); }
std::string usual_destination(ArchiveBench& bench) { return (bench.out.path() / "set.vaskel-backup").string(); }
// The message is captured by value, because the returned function outlives this call.
std::function<std::string(ArchiveBench&)> text(std::string message) {
  return [message](ArchiveBench&) { return message; };
}

// Runs each case on a fresh library with an archive already at the
// destination, and shows that the failure touched nothing: the previous
// archive, the source and the destination folder are as they were.
void expect_refusals(const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveBench bench(EngineSchema::Minimal);
    bench.library.write_file("Music/a.mp3", "audio");
    // The previous archive is 77 bytes of 'x', which no real archive would be, so its content
    // shows whether it was replaced.
    const std::string previous = usual_destination(bench);
    testing::make_tree(bench.out.path(), {"set.vaskel-backup=77"});
    // An empty function means that the case needs no preparation.
    if (c.prepare) c.prepare(bench);
    // Both snapshots follow the preparation, so the files it adds, such as a stale temporary
    // archive, belong to the state that must survive.
    const auto source_before = snapshot_folder(bench.library.root());
    const auto out_before = snapshot_folder(bench.out.path());

    // Counted directly around the call: a failing path that kept a file or folder open would leave
    // a higher number.
    const std::size_t descriptors = testing_support::open_descriptors();
    const auto result = create_backup_archive(bench.environment, c.root(bench), c.destination(bench), c.mode);
    EXPECT_EQ(testing_support::open_descriptors(), descriptors);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.message(bench));
    EXPECT_EQ(snapshot_folder(bench.library.root()), source_before);
    EXPECT_EQ(snapshot_folder(bench.out.path()), out_before);
    EXPECT_EQ(testing::read_file_bytes(previous), std::string(77, 'x'));
  }
}

// The folder below the source moved beside it and linked from its place.
std::function<void(ArchiveBench&)> link_elsewhere(std::string relative) {
  return [relative](ArchiveBench& b) {
    // The target lies outside the source root, so the moved files can be reached from the root
    // only by following the link.
    const fs::path place = b.library.root() / relative;
    const fs::path moved = b.library.root().parent_path() / "elsewhere";
    fs::rename(place, moved);
    fs::create_directory_symlink(moved, place);
  };
}

// Shared by the two cases that replace a folder by a link, one at each level of the path to the
// database.
constexpr std::string_view kLinkedLibrary =
    "A complete backup does not follow links, and the Engine Library folder or its Database2 folder is one: the "
    "backup would hold no library. Back up the drive or folder the link leads to, or make a database backup.";

TEST(BackupArchive, RefusesBeforeWritingAnything) {
  // Joins the name and the size into the tree notation. "m.db-wal" with "1" gives a side file of
  // one byte, which is enough for the database to count as in use; the same file without bytes is
  // accepted in a later test.
  const auto in_database_folder = [](std::string name, std::string bytes) {
    return [name, bytes](ArchiveBench& bench) { testing::make_tree(bench.library.database_folder(), {name + "=" + bytes}); };
  };
  // Every row goes through the same unchanged-state checks, so the table needs to give only the
  // preparation, the arguments and the message. The rows without a preparation are refused for
  // their paths or their mode alone.
  expect_refusals({
      {"no library", {}, [](ArchiveBench& b) { return b.library.root() / "Music"; }, usual_destination,
       BackupMode::Database, text("The selected source no longer contains an Engine DJ library.")},
      {"no such root", {}, [](ArchiveBench& b) { return b.library.root() / "gone"; }, usual_destination,
       BackupMode::Database, text("Cannot resolve source media: No such file or directory (os error 2)")},
      {"database in use", in_database_folder("m.db-wal", "1"), drive_root, usual_destination,
       BackupMode::Database, text("Close Engine DJ before creating a backup.")},
      {"database not sound", [](ArchiveBench& b) { testing::overstate_cell_count(b.library.main_database(), "Track"); },
       drive_root, usual_destination, BackupMode::Database,
       [](ArchiveBench& b) {
         // The expected text comes from running the same check on the same damaged file, so the
         // test does not depend on SQLite's wording.
         testing::SqliteFile db(b.library.main_database());
         return "Database m.db verification returned: " + db.text("PRAGMA quick_check").value();
       }},
      {"destination without folder", {}, drive_root, [](ArchiveBench&) { return std::string("set.vaskel-backup"); },
       BackupMode::Database, text("Cannot determine the backup destination folder.")},
      {"destination folder missing", {}, drive_root,
       [](ArchiveBench& b) { return (b.out.path() / "missing" / "set.vaskel-backup").string(); },
       BackupMode::Database, text("Cannot resolve backup destination: No such file or directory (os error 2)")},
      {"destination on the source", {}, drive_root,
       [](ArchiveBench& b) { return (b.library.root() / "Music" / "set.vaskel-backup").string(); },
       BackupMode::Database, text("Save the backup outside the Engine DJ source.")},
      {"destination at the source's top", {}, [](ArchiveBench& b) { return b.library.library_folder(); },
       [](ArchiveBench& b) { return (b.library.library_folder() / "set.vaskel-backup").string(); },
       BackupMode::Database, text("Save the backup outside the Engine DJ source.")},
      {"complete backup of the library folder", {}, [](ArchiveBench& b) { return b.library.library_folder(); },
       usual_destination, BackupMode::Complete,
       text("A complete backup needs the drive or folder that holds the Engine Library folder: a complete "
            "backup of the library folder itself could not be restored.")},
      {"complete backup of the database folder", {}, [](ArchiveBench& b) { return b.library.database_folder(); },
       usual_destination, BackupMode::Complete,
       text("A complete backup needs the drive or folder that holds the Engine Library folder: a complete "
            "backup of the library folder itself could not be restored.")},
      {"complete backup of a linked library folder", link_elsewhere("Engine Library"), drive_root, usual_destination,
       BackupMode::Complete, text(std::string(kLinkedLibrary))},
      {"complete backup of a linked database folder", link_elsewhere("Engine Library/Database2"), drive_root,
       usual_destination, BackupMode::Complete, text(std::string(kLinkedLibrary))},
      {"a name that is not UTF-8", [](ArchiveBench& b) { b.library.write_file("Music/b\xFF.mp3", "x"); },
       drive_root, usual_destination, BackupMode::Complete,
       [](ArchiveBench& b) {
         // The byte FF cannot occur in UTF-8. The message shows it as EF BF BD, the encoding of
         // the replacement character U+FFFD, so the text itself stays valid.
         return "Cannot add " + b.library.root().string() +
                "/Music/b\xEF\xBF\xBD.mp3 to the backup: its name is not valid UTF-8, so a restore could not "
                "give it back under the same name.";
       }},
      {"a name with a backslash", [](ArchiveBench& b) { b.library.write_file("Music/AC\\DC/x.mp3", "x"); },
       drive_root, usual_destination, BackupMode::Complete,
       [](ArchiveBench& b) {
         // Each double backslash in these literals is a single one in the name on disk and in the
         // message.
         return "Cannot add " + b.library.root().string() +
                "/Music/AC\\DC/x.mp3 to the backup: its name holds a backslash, which a restore would read "
                "as a folder separator.";
       }},
      {"unreadable folder",
       [](ArchiveBench& b) {
         // The folder itself is intact and the refusal comes from the file layer, so the result
         // does not depend on the user who runs the tests.
         b.files.add({.operation = FileOperation::OpenDirectory, .path = b.library.root() / "Music", .error = EACCES});
       },
       drive_root, usual_destination, BackupMode::Complete,
       [](ArchiveBench& b) {
         // Number 13 in the message is Linux's EACCES, the error armed above.
         return "Cannot read backup source: IO error for operation on " + (b.library.root() / "Music").string() +
                ": Permission denied (os error 13)";
       }},
  });
}

// A program at work on the source: a database it holds past the budget, a
// FIFO where SQLite keeps the journal (which SQLite's probe would wait on
// for good). Both are refused as a database in use, and nothing is written.
TEST(BackupArchive, RefusesASourceInUseWithoutWaitingOnIt) {
  // The two passes differ only in what occupies the database. The call, the expected message and
  // the empty output folder are the same for both.
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO as the journal" : "a database held by another program");
    ArchiveBench bench(EngineSchema::Minimal);
    const fs::path journal = bench.library.database_file("m.db-journal");
    if (fifo) {
      testing::make_fifo(journal);
    } else {
      // The transaction is left open, so its exclusive lock is held during the backup.
      bench.library.db().exec("BEGIN EXCLUSIVE");
    }
    const std::string destination = usual_destination(bench);
    // Filled inside the callback, because in the FIFO pass the helper decides when the backup
    // runs.
    std::optional<Result<BackupArchiveResult>> result;
    const auto back_up = [&] {
      // The last argument bounds the wait for the lock. With 50 ms the test meets the held
      // database without a long delay.
      result.emplace(create_backup_archive(bench.environment, drive_root(bench), destination, BackupMode::Database,
                                           std::chrono::milliseconds(50)));
    };
    if (fifo) {
      // Zero readers shows that the journal was never opened for reading while the backup ran; a
      // correct refusal alone would not prove that.
      EXPECT_EQ(testing::count_fifo_readers(journal, back_up), 0);
    } else {
      back_up();
    }
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().message, "Close Engine DJ before creating a backup.");
    // This test puts no earlier archive in place, so a single leftover, temporary or final, would
    // make the folder non-empty.
    EXPECT_TRUE(fs::is_empty(bench.out.path()));
  }
}

TEST(BackupArchive, RemovesTheUnfinishedArchiveAndKeepsThePreviousOneWhenWritingFails) {
  // Returns a preparation that arms one failing operation. `occurrence` picks which matching call
  // fails: with WriteAt on the temporary file, the first is the write of m.db and the second that
  // of the manifest, so 2 lets the payload through and hits the manifest.
  const auto fault = [](FileOperation operation, std::function<fs::path(ArchiveBench&)> path, int error,
                        int occurrence = 1) {
    // Captures by value, because the preparation runs later, when the arguments of this call are
    // gone.
    return [=](ArchiveBench& b) {
      // An empty path function becomes nullopt, which leaves the fault without a path. The case of
      // the folder sync uses this form.
      b.files.add({.operation = operation, .path = path ? std::optional(path(b)) : std::nullopt,
                   .occurrence = occurrence, .error = error});
    };
  };
  // Serves only to name the file in a message: the full disk is met while this database is being
  // copied.
  const auto main_db = [](ArchiveBench& b) { return b.library.main_database(); };
  // Databases are read through SQLite's file layer, not the file system's.
  const auto notes = [](ArchiveBench& b) { return b.library.root() / "Engine Library" / "notes.txt"; };
  // This file is written by expect_refusals for every case, unlike notes.txt, which a case must
  // create before it arms a fault on it.
  const auto music = [](ArchiveBench& b) { return b.library.root() / "Music" / "a.mp3"; };
  // The temporary archive is a hidden file beside the destination: a dot, the file name, then
  // ".partial". Faults on it leave the source and the previous archive out of play.
  const auto temporary = [](ArchiveBench& b) { return b.out.path() / ".set.vaskel-backup.partial"; };
  // Puts the path of the bench into the message once it is known. The pattern must hold "{}", the
  // two characters that are replaced.
  const auto named = [](std::string pattern, std::function<fs::path(ArchiveBench&)> path) {
    return [=](ArchiveBench& b) {
      std::string message = pattern;
      return message.replace(message.find("{}"), 2, path(b).string());
    };
  };
  // The rows roughly follow a backup from reading the source through writing and syncing to the
  // final rename. In each of them the snapshots demand that the temporary file is gone again,
  // unless it was there before the call.
  expect_refusals({
      {"a file that cannot be opened", fault(FileOperation::OpenFile, music, EACCES), drive_root,
       usual_destination, BackupMode::Complete, named("Cannot read {}: Permission denied (os error 13)", music)},
      {"a file that cannot be read", fault(FileOperation::Read, music, EIO), drive_root, usual_destination,
       BackupMode::Complete, named("Cannot copy {} into the backup: Input/output error (os error 5)", music)},
      // A file is measured by the descriptor it is read through: one that
      // cannot be opened is looked at once more, to tell why.
      {"a file that cannot be measured",
       [&](ArchiveBench& b) {
         // Both faults are needed. With the open alone failing, the second look would succeed and
         // the message would be "Cannot read", as in the first case; the failing status turns it
         // into "Cannot inspect".
         b.library.write_file("Engine Library/notes.txt", "notes");
         fault(FileOperation::OpenFile, notes, EIO)(b);
         fault(FileOperation::Status, notes, EIO)(b);
       },
       drive_root, usual_destination, BackupMode::Complete,
       named("Cannot inspect {}: Input/output error (os error 5)", notes)},
      {"a file gone since it was listed",
       [&](ArchiveBench& b) {
         // The file still exists on disk, and the two faults together imitate one that vanished
         // between listing and reading.
         fault(FileOperation::OpenFile, music, ENOENT)(b);
         fault(FileOperation::Status, music, ENOENT)(b);
       },
       drive_root, usual_destination, BackupMode::Complete,
       named("Cannot inspect {}: No such file or directory (os error 2)", music)},
      {"the first failure in list order",
       [&](ArchiveBench& b) {
         // "Engine Library/notes.txt" comes before "Music/a.mp3" in the list. Both files fail,
         // with different errors, and the one reported must be that of the notes.
         b.library.write_file("Engine Library/notes.txt", "notes");
         fault(FileOperation::OpenFile, notes, EACCES)(b);
         fault(FileOperation::OpenFile, music, ENOENT)(b);
         fault(FileOperation::Status, music, ENOENT)(b);
       },
       drive_root, usual_destination, BackupMode::Complete,
       named("Cannot read {}: Permission denied (os error 13)", notes)},
      // The payload comes first, each file's header and bytes in one write.
      {"the archive cannot be written", fault(FileOperation::WriteAt, temporary, ENOSPC), drive_root,
       usual_destination, BackupMode::Database,
       named("Cannot copy {} into the backup: No space left on device (os error 28)", main_db)},
      {"the manifest cannot be written", fault(FileOperation::WriteAt, temporary, ENOSPC, 2), drive_root,
       usual_destination, BackupMode::Database,
       text("Cannot write the backup manifest: No space left on device (os error 28)")},
      {"the archive cannot be synced", fault(FileOperation::Sync, temporary, EIO), drive_root, usual_destination,
       BackupMode::Database, text("Cannot finish the backup: Input/output error (os error 5)")},
      {"the folder cannot be synced", fault(FileOperation::SyncDirectory, {}, EIO), drive_root,
       usual_destination, BackupMode::Database, text("Cannot finish the backup: Input/output error (os error 5)")},
      {"the archive cannot be created", fault(FileOperation::OpenFile, temporary, EACCES), drive_root,
       usual_destination, BackupMode::Database, text("Cannot create the backup file: Permission denied (os error 13)")},
      {"a stale archive cannot be removed", [&](ArchiveBench& b) {
         // The leftover has to exist before its removal can fail. As it cannot be removed, it is
         // part of both snapshots and stays.
         testing::make_tree(b.out.path(), {".set.vaskel-backup.partial=3"});
         fault(FileOperation::RemoveFile, temporary, EACCES)(b);
       },
       drive_root, usual_destination, BackupMode::Database,
       text("Cannot replace an incomplete backup: Permission denied (os error 13)")},
      {"a folder in the way of the temporary file",
       [](ArchiveBench& b) { testing::make_tree(b.out.path(), {".set.vaskel-backup.partial/"}); }, drive_root,
       usual_destination, BackupMode::Database, text("Cannot replace an incomplete backup: Is a directory (os error 21)")},
      {"a folder at the destination", [](ArchiveBench& b) { testing::make_tree(b.out.path(), {"folder/kept"}); },
       drive_root, [](ArchiveBench& b) { return (b.out.path() / "folder").string(); }, BackupMode::Database,
       text("Cannot replace the selected backup file: Is a directory (os error 21)")},
      {"the archive cannot be renamed", fault(FileOperation::Rename, temporary, EXDEV), drive_root,
       usual_destination, BackupMode::Database,
       text("Cannot publish the completed backup: Invalid cross-device link (os error 18)")},
  });
}

// A leftover may be longer than the new archive or be a link. Removing it first, rather than
// writing into it, avoids both stale bytes at the end and a write to the link's target.
TEST(BackupArchive, ReplacesALeftoverTemporaryFileWithoutFollowingALink) {
  ArchiveBench bench(EngineSchema::Minimal);
  const fs::path destination = bench.out.path() / "set.vaskel-backup";
  for (const std::string leftover : {".set.vaskel-backup.partial=5000", ".set.vaskel-backup.partial -> elsewhere"}) {
    SCOPED_TRACE(leftover);
    // The old archive of 9 bytes is put back in each pass, so every run replaces both files.
    testing::make_tree(bench.out.path(), {leftover, "set.vaskel-backup=9"});
    const auto result = create_backup_archive(bench.environment, bench.library.root(), destination.string(),
                                              BackupMode::Database);
    ASSERT_TRUE(result.ok()) << result.error().message;
    // The two entries are the manifest and m.db, which shows that the new archive was published
    // over the 9 bytes.
    EXPECT_EQ(entry_names(destination).size(), 2u);
    EXPECT_EQ(snapshot_folder(bench.out.path()).size(), 1u);  // no link target written, no leftover
  }
}

TEST(BackupArchive, KeepsACompanionFileOfNoBytesOutOfTheWay) {
  ArchiveBench bench(EngineSchema::Minimal);
  // Without a size these are empty files. They hold no pending changes, so they do not make the
  // database count as in use.
  testing::make_tree(bench.library.database_folder(), {"m.db-wal", "m.db-shm"});
  const fs::path destination = bench.out.path() / "set.vaskel-backup";
  const auto result = create_backup_archive(bench.environment, bench.library.root(), destination.string(),
                                            BackupMode::Database);
  ASSERT_TRUE(result.ok()) << result.error().message;
  // The empty side files are not dropped: they are archived with m.db, which makes three.
  EXPECT_EQ(result->file_count, 3u);
}

// Writes an archive of over 4 GiB: run with VASKEL_LARGE_FILE_TESTS=1.
TEST(BackupArchive, GivesAFileOfFourGibibytesOrMoreTheLargeFileForm) {
  // The variable only has to be set; its value is not looked at.
  if (std::getenv("VASKEL_LARGE_FILE_TESTS") == nullptr) {
    GTEST_SKIP() << "writes 4 GiB: set VASKEL_LARGE_FILE_TESTS=1 to run it";
  }
  ArchiveBench bench(EngineSchema::Minimal);
  const fs::path big = bench.library.write_file("Video/set.mkv", "");
  // 2^32 + 1 = 4294967297 bytes, while a plain ZIP size field has 32 bits and ends at 4294967295.
  fs::resize_file(big, (std::uint64_t{1} << 32) + 1);  // sparse: costs no disk in the source
  const fs::path destination = bench.out.path() / "large.vaskel-backup";
  const auto result = create_backup_archive(bench.environment, bench.library.root(), destination.string(),
                                            BackupMode::Complete);
  ASSERT_TRUE(result.ok()) << result.error().message;
  const auto entries = testing::read_central_directory(destination);
  // The manifest, m.db and the video, in this order. The count is asserted because the checks
  // below index into the list.
  ASSERT_EQ(entries.size(), 3u);
  // The small database keeps the ordinary form, so the extra field is added per entry and not to
  // the whole archive.
  EXPECT_FALSE(entries[1].zip64_extra);
  EXPECT_TRUE(entries[2].zip64_extra);
  EXPECT_EQ(entries[2].uncompressed_size, (std::uint64_t{1} << 32) + 1);
  // An independent reader has to accept the large entry too, not just the test's own parser.
  const auto tested = testing_support::test_with_unzip(destination);
  EXPECT_EQ(tested.status, 0) << tested.output;
}

TEST(BackupArchiveName, ProposesTheSourceModeAndLocalTime) {
  const platform::LocalDateTime time = testing_support::kBackupTime;
  // Source name, mode, date and time are joined by underscores, and the clock part uses hyphens in
  // place of colons.
  EXPECT_EQ(proposed_archive_name("E", BackupMode::Database, time),
            "Vaskel_E_database_2025-03-07_21-05-09.vaskel-backup");
  // The result is the folder given first plus the file name of the second path. The detour through
  // ".." in the second path does not appear in it.
  EXPECT_EQ(temporary_archive_path("/home/dj", "/home/dj/../dj/set.vaskel-backup"),
            fs::path("/home/dj/.set.vaskel-backup.partial"));

  // Only the first of the two calls below has an answer waiting.
  platform::ScriptedDialogs dialogs;
  const platform::FixedWallClock clock(time);
  dialogs.add_answer(fs::path("/home/dj/Backups/x\xC3\xA9.vaskel-backup"));
  // The chosen path comes back unchanged, including its letter beyond ASCII. The source "/" has no
  // name of its own, so the proposal recorded below says "Engine_Media" instead.
  EXPECT_EQ(*pick_backup_archive_path(dialogs, clock, "Save it", "/", BackupMode::Complete),
            "/home/dj/Backups/x\xC3\xA9.vaskel-backup");
  // A cancelled dialog is a successful result without a path, hence the dereference before the
  // comparison with nullopt. The question mark in "My?Set" becomes an underscore in the proposal.
  EXPECT_EQ(*pick_backup_archive_path(dialogs, clock, "Save it", "/media/dj/My?Set", BackupMode::Database),
            std::nullopt);
  // Both requests are compared in full, the cancelled one included, so title, filter and proposed
  // name are fixed for each mode.
  EXPECT_EQ(dialogs.shown(),
            (std::vector<platform::DialogRequest>{
                {.kind = platform::DialogKind::SaveFile,
                 .title = "Save it",
                 .filter = platform::FileFilter{"Vaskel backup", "vaskel-backup"},
                 .proposed_name = "Vaskel_Engine_Media_complete_2025-03-07_21-05-09.vaskel-backup"},
                {.kind = platform::DialogKind::SaveFile,
                 .title = "Save it",
                 .filter = platform::FileFilter{"Vaskel backup", "vaskel-backup"},
                 .proposed_name = "Vaskel_My_Set_database_2025-03-07_21-05-09.vaskel-backup"}}));
}

}  // namespace
}  // namespace vaskel::backup
