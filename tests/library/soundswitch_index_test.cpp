/*
 * Checks which script files scan_soundswitch collects into an index of UUIDs, and which flags
 * read_soundswitch_id_tag gives for an audio file. The scan tests build folder trees beside a
 * library folder that need not exist itself. The tag test writes small audio files of several
 * formats and looks them up in an index made by hand, so it does not depend on the scan. Both
 * sides must bring a UUID to the same spelling, or a script and its track would not meet.
 */
#include "library/soundswitch_index.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/audio_files.hpp"
#include "support/folder_files.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::make_tree;
using testing::TempDir;

// The spelling an index holds: lower case, with hyphens and without braces.
constexpr std::string_view kUuid = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
constexpr std::string_view kOtherUuid = "5c1b2a3e-7d4f-4e8a-9b6c-0d1e2f3a4b5c";
// Never part of an expected index. In the scan test the refused entries carry it, and in the tag
// test it names a script that is not there.
constexpr std::string_view kMissingUuid = "9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f";

TEST(SoundSwitchIndex, ScriptFilesOfBothFoldersBesideTheLibraryCount) {
  TempDir temp;
  // Each entry below the first two misses one rule, all with the same UUID.
  make_tree(temp.path(), {
      "SoundSwitch/3F2504E0-4F89-11D3-9A0C-0305E82C3301.ssfile=5",
      "SoundSwitchData/deep/er/{5C1B2A3E-7D4F-4E8A-9B6C-0D1E2F3A4B5C}.ssfile=5",
      "SoundSwitch/empty/9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f.ssfile",
      "SoundSwitch/9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f.SSFILE=5",
      "SoundSwitch/ 9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f.ssfile=5",  // spaces are not trimmed
      "SoundSwitch/9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f.ssfile.bak=5",
      "SoundSwitch/link/9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f.ssfile -> ../../script.bin",
      "script.bin=5",
      "SoundSwitch/folder/9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f.ssfile/",
      "Engine Library/SoundSwitch/9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f.ssfile=5",  // wrong place
      "soundswitch/9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f.ssfile=5",  // the folder's name in other case
  });
  // Comparing the whole index catches both mistakes: a lost or unnormalised UUID of the first two
  // files, and any refused entry that slipped in with the third UUID.
  EXPECT_EQ(scan_soundswitch(temp.path() / "Engine Library"),
            (SoundSwitchIndex{std::string(kUuid), std::string(kOtherUuid)}));
}

TEST(SoundSwitchIndex, NothingToScanGivesAnEmptyIndex) {
  TempDir temp;
  EXPECT_TRUE(scan_soundswitch(temp.path() / "Engine Library").empty());
  EXPECT_TRUE(scan_soundswitch("Engine Library").empty());  // no parent
}

TEST(SoundSwitchIndex, TheFirstUuidOfTheTagDecides) {
  TempDir temp;
  const SoundSwitchIndex index = {std::string(kUuid)};
  const std::string upper = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
  struct Case {
    std::string name;
    std::string file_name;
    std::string bytes;
    // The first flag says that the tag holds a readable UUID, the second that the index has this
    // UUID.
    SoundSwitchFlags flags;
  };
  // Two FLAC cases fix the search order: "pending" is passed over for the UUID after it, but a
  // UUID missing from the index ends the search, giving {true, false} although the next one would
  // match.
  const Case cases[] = {
      {"an ID3v2 TXXX item whose script is present", "a.mp3",
       testing::mp3_file(testing::id3v2_tag({{"SOUNDSWITCH_ID", upper}})), {true, true}},
      {"a lower-case key, a padded and braced value", "b.mp3",
       testing::mp3_file(testing::id3v2_tag({{"soundswitch_id", "  {" + upper + "}\t"}})), {true, true}},
      {"a script that is not on the media", "c.mp3",
       testing::mp3_file(testing::id3v2_tag({{"SOUNDSWITCH_ID", std::string(kMissingUuid)}})), {true, false}},
      {"the first item is no UUID, the second is", "d.flac",
       testing::flac_file({{"SOUNDSWITCH_ID", "pending"}, {"SOUNDSWITCH_ID", upper}}), {true, true}},
      {"the first UUID wins", "e.flac",
       testing::flac_file({{"SOUNDSWITCH_ID", std::string(kMissingUuid)}, {"SOUNDSWITCH_ID", upper}}),
       {true, false}},
      {"only texts that are no UUID", "f.flac", testing::flac_file({{"SOUNDSWITCH_ID", "none"}}), {false, false}},
      {"another key", "g.mp3", testing::mp3_file(testing::id3v2_tag({{"SOUNDSWITCH", upper}})), {false, false}},
      {"an untagged file", "h.mp3", testing::mp3_file(""), {false, false}},
      {"a WAVE file", "i.wav", testing::wav_file(testing::id3v2_tag({{"SOUNDSWITCH_ID", upper}})), {true, true}},
      {"an MP4 freeform item", "j.m4a", testing::m4a_file({{"SoundSwitch_ID", upper}}), {true, true}},
      {"an extension the reader does not know", "k.xyz",
       testing::mp3_file(testing::id3v2_tag({{"SOUNDSWITCH_ID", upper}})), {false, false}},
      {"content of another format", "l.ogg",
       testing::mp3_file(testing::id3v2_tag({{"SOUNDSWITCH_ID", upper}})), {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = temp.path() / c.file_name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read.
    std::ofstream(file, std::ios::binary) << c.bytes;
    EXPECT_EQ(read_soundswitch_id_tag(index, file), c.flags);
  }
  EXPECT_EQ(read_soundswitch_id_tag(index, temp.path() / "missing.mp3"), SoundSwitchFlags{});
}

}  // namespace
}  // namespace vaskel::library
