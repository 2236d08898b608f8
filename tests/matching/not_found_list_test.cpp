#include "matching/not_found_list.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "matching/track_list_text.hpp"
#include "platform/scripted_dialogs.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::matching {
namespace {

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(SanitizeMissingListName, ReplacesControlAndReservedCharacters) {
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
  std::ofstream(chosen, std::ios::binary) << "old content that is longer than the new one";
  platform::ScriptedDialogs dialogs;
  dialogs.add_answer(chosen);
  const auto saved = save_not_found_track_list(
      dialogs, "Save missing tracks", "Friday: Set",
      {"  A - Song  ", "", " \t ", "B  -  Inner  Spaces", "A - Song", "Ča\u00A0"});
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  EXPECT_EQ(*saved, chosen.string());
  EXPECT_EQ(file_bytes(chosen), "A - Song\r\nB  -  Inner  Spaces\r\nA - Song\r\nČa\r\n");
  EXPECT_EQ(dialogs.shown(), (std::vector<platform::DialogRequest>{
                                 {platform::DialogKind::SaveFile, "Save missing tracks",
                                  platform::FileFilter{"TXT", "txt"},
                                  "Friday_ Set-nenajdene-skladby.txt"}}));
  // The saved list reads back as a track list.
  const auto text = read_track_list_text(chosen);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(numbered_track_lines(*text).size(), 4u);
}

TEST(SaveNotFoundTrackList, RefusesBlankListsBeforeAnyDialog) {
  platform::ScriptedDialogs dialogs;
  for (const std::vector<std::string>& tracks :
       {std::vector<std::string>{}, std::vector<std::string>{" ", "\u00A0", "\r\n"}}) {
    const auto saved = save_not_found_track_list(dialogs, "t", "Set", tracks);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message, "There are no missing tracks to save.");
  }
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST(SaveNotFoundTrackList, CancelWritesNothingAndWriteFailuresAreReported) {
  platform::ScriptedDialogs dialogs;
  const auto cancelled = save_not_found_track_list(dialogs, "t", "Set", {"a"});
  ASSERT_TRUE(cancelled.ok());
  EXPECT_FALSE(cancelled->has_value());

  testing::TempDir dir;
  dialogs.add_answer(dir.path() / "no such folder" / "x.txt");
  const auto failed = save_not_found_track_list(dialogs, "t", "Set", {"a"});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message,
            "Cannot save the missing-track TXT file: No such file or directory (os error 2)");
  dialogs.add_answer(dir.path());
  const auto folder = save_not_found_track_list(dialogs, "t", "Set", {"a"});
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message,
            "Cannot save the missing-track TXT file: Is a directory (os error 21)");
}

}  // namespace
}  // namespace vaskel::matching
