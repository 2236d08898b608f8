/*
 * Checks how the list of tracks that were not found is named and saved as a text file. The name
 * tests cover the cleaning of a playlist name and the proposed file name built from it. The save
 * tests script the dialog's answer, run the save on a temporary folder and compare the folder's
 * whole content, so a leftover file shows as well as a wrong one. Failures come from real
 * conditions, from a size limit in a child process, or from a file system that fails one chosen
 * operation.
 */
#include "matching/not_found_list.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "matching/track_list_text.hpp"
#include "platform/faulty_file_system.hpp"
#include "platform/scripted_dialogs.hpp"
#include "support/folder_files.hpp"
#include "support/forked_child.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::matching {
namespace {

namespace fs = std::filesystem;
using platform::FileOperation;
using testing::snapshot_folder;

// Reads in binary mode, so the CR LF pairs arrive unchanged. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(SanitizeMissingListName, ReplacesControlAndReservedCharacters) {
  // Each bad character becomes one underscore and runs are not merged: six reserved characters
  // give six. The replacement goes by code point, since U+0085 takes two bytes in UTF-8 and still
  // gives one underscore, while U+00A0 is no control and stays.
  const struct {
    std::string name;
    std::string sanitized;
  } cases[] = {
      {"a:b/c?", "a_b_c_"},
      {"<\">|*\\", "______"},
      {"tab\there\x7F", "tab_here_"},
      {"c1 \xC2\x85 \xC2\x9F \xC2\xA0", "c1 _ _ \xC2\xA0"},  // U+0085 and U+009F are controls
      {"Žltá ružička", "Žltá ružička"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sanitize_missing_list_name(c.name), c.sanitized);
  }
}

TEST(ProposedMissingListName, DerivesTheBaseFromThePlaylistName) {
  const struct {
    std::string playlist;
    std::string proposed;
  } cases[] = {
      {"Friday Set", "Friday Set-nenajdene-skladby.txt"},
      {" . . ", "playlist-nenajdene-skladby.txt"},
      {" \u3000 ", "playlist-nenajdene-skladby.txt"},
      {"a:b/c?", "a_b_c_-nenajdene-skladby.txt"},
      {"Set\u00A0.", "Set\u00A0-nenajdene-skladby.txt"},
      {"  Set...  ", "Set-nenajdene-skladby.txt"},
      {"", "playlist-nenajdene-skladby.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.playlist);
    EXPECT_EQ(proposed_missing_list_name(c.playlist), c.proposed);
  }
}

TEST(SaveNotFoundTrackList, WritesTrimmedLinesEachEndedByCrLf) {
  testing::TempDir dir;
  const std::filesystem::path chosen = dir.path() / "chosen.txt";
  // The temporary stream is closed at the end of this statement, so the old content is on disk
  // before the save begins.
  std::ofstream(chosen, std::ios::binary) << "old content that is longer than the new one";
  platform::ScriptedDialogs dialogs;
  platform::SystemFileSystem files;
  dialogs.add_answer(chosen);
  const auto saved = save_not_found_track_list(
      dialogs, files, "Save missing tracks", "Friday: Set",
      {"  A - Song  ", "", " \t ", "B  -  Inner  Spaces", "A - Song", "Ča\u00A0"});
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  // The result holds an optional path; here it is the one the dialog gave, not the proposed name.
  EXPECT_EQ(*saved, chosen.string());
  // Lines are trimmed at both ends, the no-break space included, and blank ones dropped. Inner
  // spacing and the repeated "A - Song" stay as they are, and the last line gets its CR LF too.
  EXPECT_EQ(file_bytes(chosen), "A - Song\r\nB  -  Inner  Spaces\r\nA - Song\r\nČa\r\n");
  // One dialog was shown, and the colon of "Friday: Set" is already replaced in the name it
  // proposes.
  EXPECT_EQ(dialogs.shown(), (std::vector<platform::DialogRequest>{
                                 {platform::DialogKind::SaveFile, "Save missing tracks",
                                  platform::FileFilter{"TXT", "txt"},
                                  "Friday_ Set-nenajdene-skladby.txt"}}));
  // The saved list reads back as a track list.
  const auto text = read_track_list_text(chosen);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(numbered_track_lines(*text).size(), 4u);
  // The earlier file replaced, and nothing else beside it.
  EXPECT_EQ(snapshot_folder(dir.path()).size(), 1u);

  // A new file, where there was none.
  dialogs.add_answer(dir.path() / "new.txt");
  ASSERT_TRUE(save_not_found_track_list(dialogs, files, "t", "Set", {"C - New"}).ok());
  EXPECT_EQ(snapshot_folder(dir.path()),
            (testing::FolderSnapshot{{"chosen.txt", file_bytes(chosen)}, {"new.txt", "C - New\r\n"}}));
}

TEST(SaveNotFoundTrackList, RefusesBlankListsBeforeAnyDialog) {
  platform::ScriptedDialogs dialogs;
  platform::SystemFileSystem files;
  for (const std::vector<std::string>& tracks :
       {std::vector<std::string>{}, std::vector<std::string>{" ", "\u00A0", "\r\n"}}) {
    // No answer is scripted, and none is needed: the list is found blank before a dialog would
    // open. Spaces, a no-break space and a bare line end all count as blank.
    const auto saved = save_not_found_track_list(dialogs, files, "t", "Set", tracks);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message, "There are no missing tracks to save.");
  }
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST(SaveNotFoundTrackList, CancelWritesNothingAndWriteFailuresAreReported) {
  platform::ScriptedDialogs dialogs;
  platform::SystemFileSystem files;
  // With no scripted answer the dialog counts as cancelled. That is a success without a path,
  // which a caller can tell from a failed save.
  const auto cancelled = save_not_found_track_list(dialogs, files, "t", "Set", {"a"});
  ASSERT_TRUE(cancelled.ok());
  EXPECT_FALSE(cancelled->has_value());

  testing::TempDir dir;
  dialogs.add_answer(dir.path() / "no such folder" / "x.txt");
  const auto failed = save_not_found_track_list(dialogs, files, "t", "Set", {"a"});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message,
            "Cannot save the missing-track TXT file: No such file or directory (os error 2)");
  // The answer is now the folder itself, which exists but cannot be replaced by a file.
  dialogs.add_answer(dir.path());
  const auto folder = save_not_found_track_list(dialogs, files, "t", "Set", {"a"});
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message,
            "Cannot save the missing-track TXT file: Is a directory (os error 21)");
}

// The earlier list that each failing save is to replace, and the new one.
constexpr std::string_view kEarlierList = "Earlier - List\r\nKept - Whole\r\n";

TEST(SaveNotFoundTrackList, KeepsTheEarlierFileWhenTheDiskRunsFull) {
  testing::TempDir dir;
  const fs::path chosen = dir.path() / "missing.txt";
  // A neighbour in the same folder, which neither the failed save nor the good one may touch.
  testing::make_tree(dir.path(), {"other.txt=3"});
  std::ofstream(chosen, std::ios::binary) << kEarlierList;
  const testing::FolderSnapshot before = snapshot_folder(dir.path());
  // A list longer than the child may write: a disk that runs full halfway.
  const std::vector<std::string> tracks(1000, "Artist - A Title Long Enough");
  // The size limit is set in a forked child, so it ends with the child and does not hold for the
  // save further down or for other tests. Only the message comes back, as a string.
  const std::string answer = testing::answer_from_child([&] {
    // The list needs 1000 lines of 28 characters and a CR LF, 30000 bytes, so the write breaks off
    // after the first 4096.
    testing::limit_file_sizes(4096);
    platform::ScriptedDialogs dialogs;
    platform::SystemFileSystem files;
    dialogs.add_answer(chosen);
    const auto saved = save_not_found_track_list(dialogs, files, "t", "Set", tracks);
    return saved ? std::string("saved") : saved.error().message;
  });
  EXPECT_EQ(answer, "Cannot save the missing-track TXT file: File too large (os error 27)");
  // The same snapshot as before means the old list is whole and no half-written file was left
  // beside it.
  EXPECT_EQ(snapshot_folder(dir.path()), before);

  // With room, the same save replaces it.
  platform::ScriptedDialogs dialogs;
  platform::SystemFileSystem files;
  dialogs.add_answer(chosen);
  ASSERT_TRUE(save_not_found_track_list(dialogs, files, "t", "Set", tracks).ok());
  EXPECT_EQ(file_bytes(chosen).size(), tracks.size() * (tracks[0].size() + 2));
  // The replaced list and other.txt.
  EXPECT_EQ(snapshot_folder(dir.path()).size(), 2u);
}

TEST(SaveNotFoundTrackList, ReplacesTheEarlierFileOnlyWithTheWholeNewOne) {
  const struct {
    std::string name;
    // The one operation that fails in this case. The order of the cases follows the save: open a
    // new file, write it, sync it, rename it over the old one, sync the folder. A taken name at
    // the opening step does not fail the save.
    platform::FaultyFileSystem::Fault fault;
    std::string message;  // empty: saved
    // Kept apart from the message because an error does not prove that the old list is still
    // there: in the last case the save fails after the rename.
    bool replaced;
  } cases[] = {
      {"the new file cannot be made", {.operation = FileOperation::OpenFile, .error = EACCES},
       "Cannot save the missing-track TXT file: Permission denied (os error 13)", false},
      {"its name is taken", {.operation = FileOperation::OpenFile, .error = EEXIST}, "", true},
      {"the disk is full", {.operation = FileOperation::WriteAt, .error = ENOSPC},
       "Cannot save the missing-track TXT file: No space left on device (os error 28)", false},
      {"it cannot be synced", {.operation = FileOperation::Sync, .error = EIO},
       "Cannot save the missing-track TXT file: Input/output error (os error 5)", false},
      {"it cannot be renamed", {.operation = FileOperation::Rename, .error = EXDEV},
       "Cannot save the missing-track TXT file: Invalid cross-device link (os error 18)", false},
      // Renamed already: the new list is there, but may not survive a crash.
      {"the folder cannot be synced", {.operation = FileOperation::SyncDirectory, .error = EIO},
       "Cannot save the missing-track TXT file: Input/output error (os error 5)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path chosen = dir.path() / "missing.txt";
    std::ofstream(chosen, std::ios::binary) << kEarlierList;
    platform::SystemFileSystem real;
    // Passes the work on to the real file system apart from the added fault, so the folder
    // compared below holds real files.
    platform::FaultyFileSystem files(real);
    files.add(c.fault);
    platform::ScriptedDialogs dialogs;
    dialogs.add_answer(chosen);
    const auto saved = save_not_found_track_list(dialogs, files, "t", "Set", {"New - Song"});
    // A successful save is turned into an empty string, to match the empty message of the case
    // that expects one.
    EXPECT_EQ(saved ? std::string() : saved.error().message, c.message);
    // The one file, old or new and whole; no other file is left.
    EXPECT_EQ(snapshot_folder(dir.path()),
              (testing::FolderSnapshot{{"missing.txt", c.replaced ? "New - Song\r\n" : std::string(kEarlierList)}}));
  }
}

}  // namespace
}  // namespace vaskel::matching
