/*
 * Checks custom_tag_texts on files made in a temporary directory: which texts it returns for each
 * extension, in what order when a file has several items or tags, and that it returns an empty
 * list for files it cannot use. One test also measures how much is read, taking the calling
 * thread's read counter from Linux's /proc before and after the call. That measure holds only
 * while the reading is done on the calling thread and through read calls.
 */
#include "platform/audio_tags.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/audio_files.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::platform {
namespace {

namespace fs = std::filesystem;
using testing::TagItems;
using testing::TempDir;
using Texts = std::vector<std::string>;

// The stream is a temporary, so it is flushed and closed at the end of its statement. The file is
// complete on return, which write_large needs before it resizes it.
fs::path write(const TempDir& temp, const std::string& name, const std::string& bytes) {
  const fs::path file = temp.path() / name;
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

// The bytes this thread has read through system calls so far.
std::uint64_t bytes_read_by_this_thread() {
  // rchar counts the bytes that read calls return, from the page cache as well as from disk, so a
  // warm cache does not hide a read. Reading this file adds a little to the count too, far below
  // the bound tested.
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  ADD_FAILURE() << "no rchar in /proc/thread-self/io";
  return 0;
}

// `head`, then zeros up to `size` bytes (a hole: no disk is used), then
// `tail`.
fs::path write_large(const TempDir& temp, const std::string& name, const std::string& head,
                     std::uintmax_t size, const std::string& tail = {}) {
  // The order matters: the resize extends the head with zeros, and append mode then puts the tail
  // at offset `size`. The finished file is `size` plus the length of the tail.
  const fs::path file = write(temp, name, head);
  fs::resize_file(file, size);
  std::ofstream(file, std::ios::binary | std::ios::app) << tail;
  return file;
}

TEST(AudioTags, ReadsABoundedNumberOfBytesWhateverTheFileHolds) {
  constexpr std::uintmax_t kSize = std::uintmax_t{256} << 20;
  // 256 MiB / 8 = 32 MiB. Reading a hole counts like reading data, so a scan through the zeros to
  // the end would exceed this eightfold.
  constexpr std::uint64_t kBound = kSize / 8;
  const std::string id3 = testing::id3v2_tag({{"SOUNDSWITCH_ID", "id3"}});
  const std::string ape = testing::ape_tag({{"SOUNDSWITCH_ID", "ape"}});
  struct Case {
    std::string name;
    std::string head;
    std::string tail;
    Texts texts;
  };
  // An ID3v1 tag is 3 + 125 = 128 bytes, so in the case that has one the APE tag ends 128 bytes
  // before the end of the file and must be looked for there as well.
  const Case cases[] = {
      {"zeros.mp3", "", "", {}},
      {"zeros.aac", "", "", {}},
      {"zeros.flac", "", "", {}},
      {"zeros.m4a", "", "", {}},
      {"zeros.wav", "", "", {}},
      {"zeros.aiff", "", "", {}},
      {"zeros.ogg", "", "", {}},
      {"zeros.opus", "", "", {}},
      {"a stray frame sync.mp3", std::string("\xFF\xFB", 2), "", {}},
      {"an ID3v2 tag then zeros.mp3", id3, "", {"id3"}},
      {"frames, silence, an APE tag.mp3", testing::mp3_file(""), ape, {"ape"}},
      {"frames, silence, an APE tag and ID3v1.mp3", testing::mp3_file(""),
       ape + "TAG" + std::string(125, '\0'), {"ape"}},
      {"an ID3v2 tag then zeros.flac", id3, "", {}},
  };
  TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = write_large(temp, c.name, c.head, kSize, c.tail);
    const std::uint64_t before = bytes_read_by_this_thread();
    EXPECT_EQ(custom_tag_texts(file, "soundswitch_id"), c.texts);
    EXPECT_LT(bytes_read_by_this_thread() - before, kBound);
    // Removed before the next case, so that on a file system without holes only one file of 256
    // MiB exists at a time.
    fs::remove(file);
  }
}

TEST(AudioTags, ReadsCustomItemsOfEveryFormatByExtension) {
  // Two spellings of one name with another item between them: both must match whatever their case,
  // both texts must be returned, and "x" must not be.
  const TagItems items = {{"SoundSwitch_ID", "first"}, {"OTHER", "x"}, {"SOUNDSWITCH_ID", "second"}};
  const std::string id3 = testing::id3v2_tag(items);
  struct Case {
    std::string name;
    std::string bytes;
    Texts texts;
  };
  const Case cases[] = {
      {"a.mp3", testing::mp3_file(id3), {"first", "second"}},
      {"a.MP3", testing::mp3_file(id3), {"first", "second"}},
      {"a.aac", id3 + std::string("\xFF\xF1\x50\x80", 4), {"first", "second"}},
      {"a.flac", testing::flac_file(items), {"first", "second"}},
      {"a.Flac", testing::flac_file(items), {"first", "second"}},
      {"a.wav", testing::wav_file(id3), {"first", "second"}},
      {"a.wave", testing::wav_file(id3), {"first", "second"}},
      {"a.aiff", testing::aiff_file(id3), {"first", "second"}},
      {"a.aif", testing::aiff_file(id3), {"first", "second"}},
      // TagLib keeps MP4 items by their full names, in byte order; the two
      // names differ in case, so "SOUNDSWITCH_ID" comes first.
      {"a.m4a", testing::m4a_file(items), {"second", "first"}},
      {"a.mp4", testing::m4a_file(items), {"second", "first"}},
      {"a.alac", testing::m4a_file(items), {"second", "first"}},
  };
  TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(custom_tag_texts(write(temp, c.name, c.bytes), "soundswitch_id"), c.texts);
  }
}

TEST(AudioTags, TagsAreReadInTheReadersOrder) {
  TempDir temp;
  const fs::path both = write(temp, "both.mp3",
                              testing::mp3_file(testing::id3v2_tag({{"SOUNDSWITCH_ID", "from id3"}}),
                                                testing::ape_tag({{"SoundSwitch_Id", "from ape"}})));
  // The first tag that has the item does not end the reading: the APE text follows the ID3v2 one.
  // The name asked for is in capitals and the APE key is not, so case is ignored in both
  // directions.
  EXPECT_EQ(custom_tag_texts(both, "SOUNDSWITCH_ID"), (Texts{"from id3", "from ape"}));
  // An ID3v2 tag that is present but empty must not keep the APE tag from being read.
  const fs::path ape_only = write(temp, "ape.mp3",
                                  testing::mp3_file(testing::id3v2_tag({}),
                                                    testing::ape_tag({{"SOUNDSWITCH_ID", "ape"}})));
  EXPECT_EQ(custom_tag_texts(ape_only, "soundswitch_id"), (Texts{"ape"}));
}

TEST(AudioTags, TheFormatComesFromTheExtensionNeverFromTheContent) {
  const std::string mp3 = testing::mp3_file(testing::id3v2_tag({{"SOUNDSWITCH_ID", "x"}}));
  TempDir temp;
  // The bytes are the same MP3 file under every name. ".mp3" counts as a name without an
  // extension, since std::filesystem takes a leading dot as part of the stem. "a.flac" and "a.m4a"
  // do name formats that are read, but the content is not theirs.
  const std::string names[] = {"a.xyz", "a.ogg", "a.opus", "a.m4v", "a.wma", "a", ".mp3", "a.flac", "a.m4a"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(custom_tag_texts(write(temp, name, mp3), "soundswitch_id"), Texts{});
  }
}

TEST(AudioTags, UnreadableFilesGiveNothing) {
  TempDir temp;
  // A directory whose extension names a format, so the extension alone does not rule it out.
  fs::create_directory(temp.path() / "folder.mp3");
  // The last path is 6 + 1 + 5 = 12 characters with a NUL in the middle. Its extension is ".mp3",
  // yet a system call would see only "/tmp/a". An exception for any of these paths would fail the
  // test just as a returned text would.
  const fs::path files[] = {
      temp.path() / "missing.mp3",
      temp.path() / "folder.mp3",
      write(temp, "empty.flac", ""),
      write(temp, "junk.m4a", "not an mp4 file at all"),
      write(temp, "untagged.mp3", testing::mp3_file("")),
      fs::path(std::string("/tmp/a\0b.mp3", 12)),
  };
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(custom_tag_texts(file, "soundswitch_id"), Texts{});
  }
}

}  // namespace
}  // namespace vaskel::platform
