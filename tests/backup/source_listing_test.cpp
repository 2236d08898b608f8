/*
 * Runs the walk that feeds a backup archive and checks which files it visits, in what order, which
 * entries it skips and how it fails. Most tests build a small tree in a temporary folder and pass
 * it to list_files, which turns the visitor's calls into names relative to the base folder. Where
 * a read must fail, or must not happen at all, the walk goes through a FaultyFileSystem, which
 * injects the error and records the calls that opened_folder searches afterwards. The tests of
 * source names and ignored entries work on path texts alone and build no tree.
 */
#include "backup/source_listing.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "platform/faulty_file_system.hpp"
#include "support/folder_files.hpp"
#include "support/forked_child.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::backup {
namespace {

namespace fs = std::filesystem;
using platform::FaultyFileSystem;
using platform::FileOperation;
using platform::SystemFileSystem;
using testing::make_tree;
using testing::TempDir;

// The listing as the archive meets it: its base folder, and the files
// relative to it in the order visited.
struct Listed {
  fs::path base_folder;
  std::vector<std::string> names;
};

// Gives back the walk's own error, or the names gathered by the visitor. The count the walk
// returns is compared with the number of visits here, so each test that lists through this helper
// checks it too.
Result<Listed> list_files(platform::FileSystem& files, const fs::path& root, BackupMode mode) {
  // A root without a base folder gives an empty path here instead of an early return, so that the
  // error comes from the walk, which is what the tests examine.
  Listed listed{backup_base_folder(root, mode).value_or(fs::path()), {}};
  const auto count = for_each_backup_source_file(files, root, mode, [&](const fs::path& file) -> Result<void> {
    // This compares texts only and resolves no links, so the walk must spell its files with the
    // same leading folder as the base.
    listed.names.push_back(file.lexically_relative(listed.base_folder).string());
    return {};
  });
  if (!count) return count.error();
  EXPECT_EQ(*count, listed.names.size());
  return listed;
}

// Paths compare by their components as written, so `folder` must be spelled as the walk spells it;
// otherwise a check that it was not opened would pass for no reason.
bool opened_folder(const FaultyFileSystem& files, const fs::path& folder) {
  const auto& calls = files.calls();
  return std::any_of(calls.begin(), calls.end(), [&](const auto& call) {
    return call.first == FileOperation::OpenDirectory && call.second == folder;
  });
}

TEST(BackupSourceListing, ListsTheDatabaseFolderInByteOrderInDatabaseMode) {
  TempDir dir;
  SystemFileSystem files;
  // By bytes 'M' (0x4D) comes before 'h' (0x68) and 'm' (0x6D), so M2.db leads, and m.db comes
  // before m.db-wal because it is the shorter prefix. Other and Music lie outside the database
  // folder and must not appear.
  make_tree(dir.path(), {"E/Engine Library/Database2/m.db", "E/Engine Library/Database2/hm.db",
                         "E/Engine Library/Database2/M2.db", "E/Engine Library/Database2/sub/x.bin",
                         "E/Engine Library/Database2/m.db-wal", "E/Engine Library/Other/skip.txt",
                         "E/Music/a.mp3"});
  // The drive, the library folder and the database folder itself must all lead to the same base
  // folder and the same list.
  for (const char* chosen : {"E", "E/Engine Library", "E/Engine Library/Database2"}) {
    SCOPED_TRACE(chosen);
    const auto listing = list_files(files, dir.path() / chosen, BackupMode::Database);
    ASSERT_TRUE(listing.ok()) << listing.error().message;
    EXPECT_EQ(listing->base_folder.lexically_normal(), (dir.path() / "E/Engine Library/Database2").lexically_normal());
    EXPECT_EQ(listing->names,
              (std::vector<std::string>{"M2.db", "hm.db", "m.db", "m.db-wal", "sub/x.bin"}));
  }
}

TEST(BackupSourceListing, WalksTheWholeRootInCompleteModeWithoutTheVolumesOwnEntries) {
  TempDir dir;
  const fs::path root = dir.path() / "E";
  // Skipped names stand beside near misses that must be kept: $Recycle.Bin differs only in case,
  // .Trashes2 only by its last character. The two Database2 folders test the order: compared as
  // text, '-' (0x2D) would sort before '/' (0x2F) and put Database2-old first.
  make_tree(root, {"Engine Library/Database2/m.db", "Engine Library/Database2-old/m.db",
                   "Music/Artist/Track.mp3", "Music/.Trashes/deleted.mp3", "Music/.Trashes2",
                   "$Recycle.Bin/kept.txt", "$RECYCLE.BIN/gone.txt", "System Volume Information/x",
                   ".vaskel-restore-rollback-20250307210509/Engine Library/Database2/m.db",
                   ".vaskel-restore-", ".fseventsd/f", ".Spotlight-V100/s", "Music/empty/",
                   "Music/link-to-file -> Artist/Track.mp3", "linked-folder -> Music"});
  // A pipe is neither a file, a folder nor a link, and opening one to read would wait for a
  // writer, so it must be left out by its type.
  ASSERT_EQ(::mkfifo((root / "Music" / "pipe").c_str(), 0600), 0);
  SystemFileSystem real;
  FaultyFileSystem files(real);
  const auto listing = list_files(files, root, BackupMode::Complete);
  ASSERT_TRUE(listing.ok()) << listing.error().message;
  EXPECT_EQ(listing->base_folder, root);
  // Every file of Database2 before any of Database2-old: whole components
  // compare, not the texts of the paths.
  EXPECT_EQ(listing->names,
            (std::vector<std::string>{"$Recycle.Bin/kept.txt", "Engine Library/Database2/m.db",
                                      "Engine Library/Database2-old/m.db", "Music/.Trashes2",
                                      "Music/Artist/Track.mp3"}));
  // Ignored folders are not even read; links are never followed.
  for (const char* name : {"System Volume Information", "$RECYCLE.BIN", "Music/.Trashes",
                                 ".vaskel-restore-rollback-20250307210509", "linked-folder"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(opened_folder(files, root / name));
  }
}

TEST(BackupSourceListing, NeverTestsTheBaseFolderItself) {
  TempDir dir;
  // The root bears a name that is skipped when met as an entry. If the walk tested its base folder
  // as well, a drive chosen under such a name would come out empty.
  const fs::path root = dir.path() / "System Volume Information";
  make_tree(root, {"Engine Library/Database2/m.db"});
  SystemFileSystem files;
  const auto listing = list_files(files, root, BackupMode::Complete);
  ASSERT_TRUE(listing.ok());
  EXPECT_EQ(listing->names, std::vector<std::string>{"Engine Library/Database2/m.db"});
}

TEST(BackupSourceListing, FailsAtTheFirstFolderItCannotReadAndWhenNothingIsLeft) {
  TempDir dir;
  const fs::path root = dir.path() / "E";
  make_tree(root, {"Engine Library/Database2/m.db", "Music/a.mp3", "Other/b.mp3"});
  // The database folder of L holds only a link. Its three ".." steps lead from Database2 through
  // Engine Library and L up to the temporary folder, so the target exists. That is enough to count
  // as a library, but the link is not listed, and a walk without files is an error.
  make_tree(dir.path(), {"elsewhere/m.db", "L/Engine Library/Database2/m.db -> ../../../elsewhere/m.db"});
  SystemFileSystem real;
  struct Case {
    std::string name;
    FaultyFileSystem::Fault fault;
    fs::path root;
    BackupMode mode;
    std::string message;
  };
  // Read errors must name the folder that failed, not just the root. In the last two cases a bare
  // m.db does not make a library, and the libraries one level further down, in E and L, are not
  // searched for.
  const Case cases[] = {
      {"base folder unreadable", {.operation = FileOperation::OpenDirectory, .path = root, .error = EACCES},
       root, BackupMode::Complete,
       "Cannot read backup source: IO error for operation on " + root.string() +
           ": Permission denied (os error 13)"},
      {"subfolder unreadable", {.operation = FileOperation::OpenDirectory, .path = root / "Music", .error = EACCES},
       root, BackupMode::Complete,
       "Cannot read backup source: IO error for operation on " + (root / "Music").string() +
           ": Permission denied (os error 13)"},
      {"listing breaks off", {.operation = FileOperation::ReadDirectory, .path = root / "Other", .error = EIO},
       root, BackupMode::Complete,
       "Cannot read backup source: IO error for operation on " + (root / "Other").string() +
           ": Input/output error (os error 5)"},
      {"database folder of links only", {}, dir.path() / "L", BackupMode::Database,
       "The selected backup source contains no files."},
      {"no library", {}, dir.path() / "elsewhere", BackupMode::Complete,
       "The selected source no longer contains an Engine DJ library."},
      {"no library in database mode", {}, dir.path(), BackupMode::Database,
       "The selected source no longer contains an Engine DJ library."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new wrapper for each case keeps the faults and recorded calls of one from reaching the
    // next.
    FaultyFileSystem files(real);
    // An error of zero stands for a case without a fault.
    if (c.fault.error != 0) files.add(c.fault);
    const auto listing = list_files(files, c.root, c.mode);
    ASSERT_FALSE(listing.ok());
    EXPECT_EQ(listing.error().message, c.message);
    // The check for a library comes before the walk and makes no call through `files`, so a
    // missing library leaves the record empty.
    if (c.message.starts_with("The selected source")) {
      EXPECT_TRUE(files.calls().empty());
    }
  }
}

// The files come one at a time: the visitor's failure ends the walk at
// once, and nothing of the rest is read.
TEST(BackupSourceListing, EndsAtTheVisitorsFailure) {
  TempDir dir;
  const fs::path root = dir.path() / "E";
  make_tree(root, {"Engine Library/Database2/m.db", "Music/a.mp3", "Music/b.mp3", "Other/c.mp3"});
  SystemFileSystem real;
  FaultyFileSystem files(real);
  std::vector<fs::path> visited;
  const auto visit = [&](const fs::path& file) -> Result<void> {
    // Noted before the refusal, so the refused file is the last one in `visited`.
    visited.push_back(file);
    if (file.filename() == "a.mp3") return fail("refused");
    return {};
  };
  const auto listed = for_each_backup_source_file(files, root, BackupMode::Complete, visit);
  ASSERT_FALSE(listed.ok());
  // The visitor's message arrives unchanged, without the "Cannot read backup source" lead that
  // read errors get.
  EXPECT_EQ(listed.error().message, "refused");
  EXPECT_EQ(visited, (std::vector<fs::path>{root / "Engine Library/Database2/m.db", root / "Music/a.mp3"}));
  // Other sorts after Music. That it was not opened shows that folders are read when the walk
  // reaches them, not gathered beforehand.
  EXPECT_FALSE(opened_folder(files, root / "Other"));
}

TEST(BackupSourceName, IsTheLastComponentFitForAFileName) {
  struct Case {
    std::string root;
    std::string name;
  };
  // Characters such as ? : * and | each become one underscore, so My?Set:1 gives My_Set_1. A root
  // with no last component, or one of white space only, falls back to Engine_Media, while spaces
  // around other text stay. The invalid byte FF becomes the replacement character, EF BF BD.
  const Case cases[] = {
      {"/media/dj/My?Set:1", "My_Set_1"},
      {"/media/dj/USB/", "USB"},
      {"/media/dj/  ", "Engine_Media"},
      {"/media/dj/\xE2\x80\x83", "Engine_Media"},  // an em space is white space too
      {"/", "Engine_Media"},
      {"", "Engine_Media"},
      {"/media/dj/ Set ", " Set "},
      {"/media/dj/a\"b*c<d>e\\f|g", "a_b_c_d_e_f_g"},
      {"/media/dj/tab\there", "tab\there"},
      {"/media/dj/Engine Library", "Engine Library"},
      {"/media/dj/caf\xFF", "caf\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_EQ(backup_source_name(c.root), c.name);
  }
}

TEST(IgnoredVolumeEntry, MatchesTheExactNamesTheTrashLostAndFoundAtTheTopAndTheRestorePrefix) {
  struct Case {
    std::string path;
    bool ignored;
    // True only for entries of the volume itself. The work folders of a restore are ignored but
    // are not volume entries, so the two answers differ for them; no row has a volume entry that
    // is not ignored.
    bool volume_entry;
  };
  // After ".Trash-" only digits count: 1000 matches, while an empty rest, 1000x and +1 do not. The
  // name lost+found counts only directly below the root, so /lost+found, which lies outside /E,
  // does not match.
  const Case cases[] = {
      {"/E/.Trashes", true, true}, {"/E/.fseventsd", true, true}, {"/E/$RECYCLE.BIN", true, true},
      {"/E/.Spotlight-V100", true, true}, {"/E/System Volume Information", true, true},
      {"/E/.Trash", true, true}, {"/E/.Trash-1000", true, true}, {"/E/Music/.Trash-0", true, true},
      {"/E/lost+found", true, true}, {"/E/./lost+found", true, true},
      {"/E/.vaskel-restore-", true, false}, {"/E/.vaskel-restore-staging-20250307210509", true, false},
      {"/E/.Trashes2", false, false}, {"/E/$Recycle.Bin", false, false},
      {"/E/system volume information", false, false}, {"/E/.trash", false, false}, {"/E/.Trash-", false, false},
      {"/E/.Trash-1000x", false, false}, {"/E/.Trash-+1", false, false}, {"/E/.Trash 1000", false, false},
      {"/E/Music/lost+found", false, false}, {"/E/Engine Library/Database2/lost+found", false, false},
      {"/lost+found", false, false}, {"/E/Lost+Found", false, false}, {"/E/lost+found2", false, false},
      {"/E/.vaskel-restore", false, false}, {"/E/x.vaskel-restore-1", false, false}, {"/E/Music", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_ignored_volume_entry(c.path, "/E"), c.ignored);
    EXPECT_EQ(is_volume_entry(c.path, "/E"), c.volume_entry);
  }
  // The root as given may end in a separator.
  EXPECT_TRUE(is_volume_entry("/E/lost+found", "/E/"));
}

// The Linux volume's own entries are left out, lost+found only at the top,
// and a normal user, who may not read ext4's lost+found, gets the same list
// as root: a forked child of a root test drops to "nobody"; a test run by
// a normal user takes the rights away from lost+found instead.
TEST(BackupSourceListing, LeavesOutTheLinuxVolumeEntriesSoThatANormalUserCanListADrive) {
  TempDir dir;
  const fs::path root = dir.path() / "E";
  make_tree(root, {"Engine Library/Database2/m.db", "lost+found/#12=4", ".Trash-1000/files/gone.mp3",
                   ".Trash-1000/info/gone.mp3.trashinfo", ".Trash/1000/files/old.mp3", "Music/a.mp3",
                   "Music/lost+found/kept.mp3", "Music/.Trash-1000/gone.mp3", ".Trash-/kept", ".trash/kept"});
  // 'T' (0x54) sorts before 't' (0x74), so .Trash- precedes .trash. A lost+found below Music is an
  // ordinary folder and its file is kept.
  const std::vector<std::string> expected = {".Trash-/kept", ".trash/kept", "Engine Library/Database2/m.db",
                                             "Music/a.mp3", "Music/lost+found/kept.mp3"};
  SystemFileSystem files;
  const auto listing = list_files(files, root, BackupMode::Complete);
  ASSERT_TRUE(listing.ok()) << listing.error().message;
  EXPECT_EQ(listing->names, expected);

  // The child may run as another user, who needs read and search rights on the temporary folder to
  // get to the tree.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  // For root, leaving the rights to the owner is enough to shut out nobody. A normal user owns the
  // folder and would still get in, so every right has to go.
  fs::permissions(root / "lost+found", ::geteuid() == 0 ? fs::perms::owner_all : fs::perms::none);
  const auto nobody = testing::nobody_user();
  // Nothing needs undoing on this way out: as root, lost+found still has its owner's rights.
  if (::geteuid() == 0 && !nobody) GTEST_SKIP() << "no user nobody to drop to";
  // The child answers in text, because a test failure recorded in a forked process would not reach
  // the parent.
  const std::string answer = testing::answer_from_child([&] {
    if (::geteuid() == 0 && !testing::become_user(*nobody)) return std::string("cannot become nobody");
    // The tree is there to read, only lost+found is not.
    if (::access(root.c_str(), R_OK | X_OK) != 0) return std::string("cannot reach the tree");
    // If lost+found could be read, a matching list would prove nothing, so this answer makes the
    // final comparison fail.
    if (::access((root / "lost+found").c_str(), R_OK) == 0) return std::string("lost+found is readable");
    const auto as_user = list_files(files, root, BackupMode::Complete);
    if (!as_user) return as_user.error().message;
    std::string names;
    for (const std::string& name : as_user->names) names += name + "\n";
    return names;
  });
  // Given back before any return below, since a normal user could not empty a folder without
  // rights when the temporary tree is removed.
  fs::permissions(root / "lost+found", fs::perms::owner_all);
  // Only this answer skips the test. The child's other messages, the walk's error among them,
  // differ from the expected list and so fail it.
  if (answer == "cannot reach the tree") GTEST_SKIP() << "the temporary folder is closed to other users";
  std::string names;
  for (const std::string& name : expected) names += name + "\n";
  EXPECT_EQ(answer, names);
}

}  // namespace
}  // namespace vaskel::backup
