/*
 * Checks the description of a chosen track list file: its JSON form, the name shown for a path,
 * and the picking of a file through a dialog. ScriptedDialogs takes the place of real dialogs; it
 * hands out the answers queued beforehand and records the requests. Picking then reads the file,
 * so a test writes it to a temporary folder first.
 */
#include "matching/track_list_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/scripted_dialogs.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::matching {
namespace {

TEST(TrackListFile, SerializesItsFieldsInOrder) {
  // A missing playlist name is written as null, not left out. Quotes are escaped, while the dash
  // stays as plain UTF-8.
  EXPECT_EQ(serialize_track_list_file({"/m/a b.txt", "a b.txt", 3, TrackListSource::Txt, std::nullopt}),
            R"({"path":"/m/a b.txt","fileName":"a b.txt","lineCount":3,"sourceKind":"txt","playlistName":null})");
  EXPECT_EQ(serialize_track_list_file(
                {"/run/v/s.txt", "Spotify \u2013 Mix", 120, TrackListSource::Spotify, "Mix \"1\""}),
            R"({"path":"/run/v/s.txt","fileName":"Spotify – Mix","lineCount":120,"sourceKind":"spotify","playlistName":"Mix \"1\""})");
}

TEST(TrackListFileName, IsTheLastComponentOrTracksTxt) {
  // A trailing slash and a "." component are skipped, while ".." gives no usable name and falls
  // back to tracks.txt. The byte 0xFF is not valid UTF-8 and becomes U+FFFD.
  const struct {
    std::string path;
    std::string name;
  } cases[] = {
      {"/music/my set.txt", "my set.txt"}, {"/music/list/", "list"}, {"/music/./", "music"},
      {"/", "tracks.txt"},                 {"", "tracks.txt"},       {"/music/..", "tracks.txt"},
      {"/m/\xFFx.txt", "\xEF\xBF\xBDx.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(track_list_file_name(c.path), c.name);
  }
}

TEST(PickTrackListFile, OpensATxtDialogAndCountsTheNonEmptyLines) {
  testing::TempDir dir;
  const std::filesystem::path path = dir.path() / "set \xC3\xA9.txt";
  // The literal is split after the mark because "a" is a hex digit and would join the \xBF escape.
  // The lines are "a", an empty one and "  b  ", hence the count of 2. The temporary stream closes
  // at the end of the statement, before the file is read.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" "a\r\n\r\n  b  \n";
  platform::ScriptedDialogs dialogs;
  dialogs.add_answer(path);
  const auto picked = pick_track_list_file(dialogs, "Select a TXT track list");
  ASSERT_TRUE(picked.ok()) << picked.error().message;
  ASSERT_TRUE(picked->has_value());
  const std::string shown_name = "set \xC3\xA9.txt";
  EXPECT_EQ(**picked, (TrackListFile{(dir.path() / shown_name).string(), shown_name, 2,
                                     TrackListSource::Txt, std::nullopt}));
  EXPECT_EQ(dialogs.shown(), (std::vector<platform::DialogRequest>{
                                 {platform::DialogKind::OpenFile, "Select a TXT track list",
                                  platform::FileFilter{"TXT", "txt"}, ""}}));
}

TEST(PickTrackListFile, AnswersNoneWhenCancelledAndTheReadErrorOtherwise) {
  platform::ScriptedDialogs dialogs;
  // No answer has been queued, which stands for a cancelled dialog: a successful result holding no
  // file.
  const auto cancelled = pick_track_list_file(dialogs, "t");
  ASSERT_TRUE(cancelled.ok());
  EXPECT_FALSE(cancelled->has_value());

  testing::TempDir dir;
  // In UTF-8 the byte 0xE9 starts a three-byte sequence, and nothing follows it here.
  std::ofstream(dir.path() / "latin1.txt", std::ios::binary) << "Caf\xE9";
  dialogs.add_answer(dir.path() / "latin1.txt");
  const auto refused = pick_track_list_file(dialogs, "t");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "The TXT file must use UTF-8 or UTF-16 encoding.");
}

}  // namespace
}  // namespace vaskel::matching
