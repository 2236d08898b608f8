/*
 * Writes audio files into a temporary folder, asks custom_tag_texts for one tag by name, and
 * checks the texts, their order and, for large files, how much was read. That cost is the
 * difference between two readings of the calling thread's own counter, so it covers only reads
 * made on that thread. Small builders produce files with holes, big pictures and deep nesting,
 * which the tests wrap into complete files. Input that could crash the reader is read in a child
 * process, and a FIFO is read under a count of waits.
 */
#include "platform/audio_tags/audio_tags.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "support/audio_files.hpp"
#include "support/fifo_readers.hpp"
#include "support/forked_child.hpp"
#include "support/id3v2_bytes.hpp"
#include "support/ogg_files.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::platform {
namespace {

namespace fs = std::filesystem;
using testing::TagItems;
using testing::TempDir;
using Texts = std::vector<std::string>;

constexpr char kId[] = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";

// The stream is a temporary that closes at the end of its statement, so the file is complete when
// the path is returned. write_large needs that before it resizes the file.
fs::path write(const TempDir& temp, const std::string& name, const std::string& bytes) {
  const fs::path file = temp.path() / name;
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

// The bytes this thread has read through system calls so far.
std::uint64_t bytes_read_by_this_thread() {
  // The counter includes reads served from the page cache, so a file just written still counts in
  // full. Reading this file adds a little too, which is negligible against bounds of 1 MiB and
  // more.
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  // Two failed readings would both be 0, and their difference would pass any bound. This makes the
  // test fail instead.
  ADD_FAILURE() << "no rchar in /proc/thread-self/io";
  return 0;
}

// `head`, then zeros up to `size` bytes (a hole: no disk is used), then
// `tail`.
fs::path write_large(const TempDir& temp, const std::string& name, const std::string& head,
                     std::uintmax_t size, const std::string& tail = {}) {
  const fs::path file = write(temp, name, head);
  // `size` must not be smaller than `head`, or the resize cuts the head off.
  fs::resize_file(file, size);
  // Append mode keeps what is there; a plain output stream would empty the file. The tail starts
  // at offset `size`, so the file ends up longer than `size` by the tail.
  std::ofstream(file, std::ios::binary | std::ios::app) << tail;
  return file;
}

TEST(AudioTags, ReadsABoundedNumberOfBytesWhateverTheFileHolds) {
  constexpr std::uintmax_t kSize = std::uintmax_t{256} << 20;
  // 32 MiB against files of 256 MiB: a reader that goes through a whole file exceeds it eight
  // times over.
  constexpr std::uint64_t kBound = kSize / 8;
  const std::string id3 = testing::id3v2_tag({{"SOUNDSWITCH_ID", "id3"}});
  const std::string ape = testing::ape_tag({{"SOUNDSWITCH_ID", "ape"}});
  struct Case {
    std::string name;
    std::string head;
    std::string tail;
    Texts texts;
  };
  // Files of zeros have no marker at which a search could stop, so the reader has to give up by
  // itself. The tails check the opposite end: an APE tag must be found behind the silence, also
  // when the 128 bytes of an ID3v1 tag (3 + 125) follow it. An ID3v2 tag alone gives nothing in a
  // .flac file, as no FLAC stream follows.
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
    const std::uint64_t read = bytes_read_by_this_thread() - before;
    EXPECT_LT(read, kBound);
    // Puts the count into the test report, where a rise can be seen while it is still below the
    // bound.
    RecordProperty(c.name, std::to_string(read));
    fs::remove(file);
  }
}

TEST(AudioTags, ReadsCustomItemsOfEveryFormatByExtension) {
  // The two matching names differ in case and have another item between them. Both values must
  // come back in stored order, and "x" must not.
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
      {"a.m4a", testing::m4a_file(items), {"first", "second"}},
      {"a.mp4", testing::m4a_file(items), {"first", "second"}},
      {"a.alac", testing::m4a_file(items), {"first", "second"}},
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
  // Both tags are read, ID3v2 first. The next file shows that an ID3v2 tag without the item
  // doesn't keep the APE tag from being read.
  EXPECT_EQ(custom_tag_texts(both, "SOUNDSWITCH_ID"), (Texts{"from id3", "from ape"}));
  const fs::path ape_only = write(temp, "ape.mp3",
                                  testing::mp3_file(testing::id3v2_tag({}),
                                                    testing::ape_tag({{"SOUNDSWITCH_ID", "ape"}})));
  EXPECT_EQ(custom_tag_texts(ape_only, "soundswitch_id"), (Texts{"ape"}));
}

TEST(AudioTags, TheFormatComesFromTheExtensionNeverFromTheContent) {
  const std::string mp3 = testing::mp3_file(testing::id3v2_tag({{"SOUNDSWITCH_ID", "x"}}));
  TempDir temp;
  // To std::filesystem, ".mp3" is a file name without an extension, just like "a". The .flac and
  // .m4a names pick a reader that finds nothing of its own format in MP3 bytes.
  const std::string names[] = {"a.xyz", "a.ogg", "a.opus", "a.m4v", "a.wma", "a", ".mp3", "a.flac", "a.m4a"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(custom_tag_texts(write(temp, name, mp3), "soundswitch_id"), Texts{});
  }
}

TEST(AudioTags, UnreadableFilesGiveNothing) {
  TempDir temp;
  fs::create_directory(temp.path() / "folder.mp3");
  // The last path has a NUL in its middle, hence the explicit length of 12. System calls would see
  // only "/tmp/a", a different name.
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


std::string big_endian(std::uint32_t value) {
  // Each cast keeps the lowest eight bits of the shifted value: 301 gives 00 00 01 2D. The braces
  // form a list of four characters, so zero bytes are kept.
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

// An attached picture frame, a FLAC picture block and an MP4 cover item,
// each of `size` bytes of JPEG data.
std::string picture_frame(std::size_t size) {
  // The 14 bytes are the encoding, the MIME type with its NUL (11), the picture type and the NUL
  // of an empty description. The length is given because the literal itself holds NULs.
  return testing::id3v2_frame("APIC", std::string("\0image/jpeg\0\x03\0", 14) + std::string(size, '\xD8'));
}
std::string flac_picture(std::size_t size) {
  const std::string mime = "image/jpeg";
  // In order: picture type, MIME length and text, description length 0, four 32-bit fields for
  // width, height, depth and colours (the 16 zeros), then data length and data.
  return big_endian(3) + big_endian(static_cast<std::uint32_t>(mime.size())) + mime + big_endian(0) +
         std::string(16, '\0') + big_endian(static_cast<std::uint32_t>(size)) + std::string(size, '\xD8');
}
std::string mp4_cover(std::size_t size) {
  // Type 13 marks JPEG data, and the zero after it fills the locale field.
  return testing::mp4_atom("covr", testing::mp4_atom("data", big_endian(13) + big_endian(0) + std::string(size, '\xD8')));
}

// A Vorbis comment whose picture field comes before the id.
std::string picture_first_comment(std::size_t size) {
  return testing::vorbis_comment(
      {{"METADATA_BLOCK_PICTURE", testing::vorbis_picture_value(flac_picture(size))}, {"SOUNDSWITCH_ID", kId}});
}

TEST(AudioTags, CoverArtIsPassedOverUnread) {
  // Far less than any one picture: none is read.
  constexpr std::uint64_t kBound = kMiB;
  const std::string id3_item = testing::id3v2_frame("TXXX", testing::id3v2_user_text("SOUNDSWITCH_ID", kId));
  const std::string comment = testing::vorbis_comment({{"TITLE", "A title"}, {"SOUNDSWITCH_ID", kId}});
  struct Case {
    std::string name;
    std::string bytes;
  };
  // With the id behind a picture, the reader has to jump over the picture to find it; with the id
  // in front, it must not go on to read the picture. The FLAC pictures are 9 MiB because a block
  // length has 24 bits and ends just below 16 MiB, so more picture data needs two blocks.
  const Case cases[] = {
      {"a 17 MiB picture before the id.mp3", testing::mp3_file(testing::id3v2_tag_of(picture_frame(17 * kMiB) + id3_item))},
      {"the id before a 17 MiB picture.mp3", testing::mp3_file(testing::id3v2_tag_of(id3_item + picture_frame(17 * kMiB)))},
      {"the comment before two 9 MiB pictures.flac",
       testing::flac_file_of({{testing::kFlacComment, comment},
                              {testing::kFlacPicture, flac_picture(9 * kMiB)},
                              {testing::kFlacPicture, flac_picture(9 * kMiB)}})},
      {"a 9 MiB picture each side of the comment.flac",
       testing::flac_file_of({{testing::kFlacPicture, flac_picture(9 * kMiB)},
                              {testing::kFlacComment, comment},
                              {testing::kFlacPicture, flac_picture(9 * kMiB)}})},
      {"a 20 MB cover before the id.m4a",
       testing::m4a_file_of(mp4_cover(20'000'000) + testing::mp4_freeform_item("SOUNDSWITCH_ID", kId))},
      {"a 9 MiB picture before the id.ogg", testing::ogg_vorbis_file(picture_first_comment(9 * kMiB))},
      {"a 13 MiB picture, longer than all a file may cost, before the id.opus",
       testing::ogg_opus_file(picture_first_comment(13 * kMiB))},
      {"a 17 MiB picture before the id in an unsynchronised tag.mp3",
       testing::mp3_file(testing::id3v2_tag_version(3, 0x80, testing::unsynchronised(picture_frame(17 * kMiB) + id3_item)))},
  };
  TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = write(temp, c.name, c.bytes);
    const std::uint64_t before = bytes_read_by_this_thread();
    EXPECT_EQ(custom_tag_texts(file, "soundswitch_id"), Texts{kId});
    const std::uint64_t read = bytes_read_by_this_thread() - before;
    EXPECT_LT(read, kBound);
    RecordProperty(c.name, std::to_string(read));
    // Unlike the files with holes, these take up their full size on disk, so each is removed
    // before the next is written.
    fs::remove(file);
  }
}

// Frames or atoms each holding the next, `depth` deep, each with `fields`
// of its own before the one it holds: built from the outside in, each
// size counting everything inside.
std::string nested(const std::string& type, std::size_t header_size, const std::string& flags,
                   const std::string& fields, std::size_t depth, bool size_counts_header) {
  // `header_size` must equal what the loop writes besides `fields`: 8 for atoms, 8 plus the two
  // flag bytes for frames. Otherwise every size but the innermost is wrong. `flags` is used for
  // frames only.
  std::string bytes;
  bytes.reserve(depth * (header_size + fields.size()));
  for (std::size_t level = depth; level > 0; --level) {
    // A level holds its own fields and those of all deeper levels, but only the headers of the
    // deeper ones. Two chapters with 18 bytes of fields and headers of 10 give 2 * 18 + 10 = 46
    // for the outer and 18 for the inner. Three bare track atoms, whose sizes count their headers,
    // give 24, 16 and 8.
    const std::size_t inside = level * fields.size() + (level - 1) * header_size;
    const std::size_t size = size_counts_header ? inside + header_size : inside;
    if (size_counts_header) {
      // MP4 puts the size before the type and counts the header in it. ID3v2, below, puts the type
      // first and leaves its header out.
      bytes += big_endian(static_cast<std::uint32_t>(size)) + type;
    } else {
      bytes += type + big_endian(static_cast<std::uint32_t>(size)) + flags;
    }
    bytes += fields;
  }
  return bytes;
}

// Chapter frames (an element id and four times) and MP4 track atoms nested
// as deep as a reader that recurses per level cannot go.
std::string nested_chapters(std::size_t depth) {
  return nested("CHAP", 10, std::string(2, '\0'), std::string("c\0", 2) + std::string(16, '\0'), depth, false);
}
std::string nested_tracks(std::size_t depth) { return nested("trak", 8, "", "", depth, true); }

// Read in a child, so that a reader that crashes fails the case instead
// of ending every test.
TEST(AudioTags, TagsNestedToAnyDepthAreReadWithoutLookingInside) {
  const std::string id3_item = testing::id3v2_frame("TXXX", testing::id3v2_user_text("SOUNDSWITCH_ID", kId));
  struct Case {
    std::string name;
    std::string bytes;
    std::string answer;
  };
  // An id behind the nesting shows that the reader steps over the outermost frame or atom by its
  // size and goes on, rather than giving up there.
  const Case cases[] = {
      {"chapters 20,000 deep.mp3", testing::mp3_file(testing::id3v2_tag_of(nested_chapters(20'000))), ""},
      {"chapters 20,000 deep, then the id.mp3",
       testing::mp3_file(testing::id3v2_tag_of(nested_chapters(20'000) + id3_item)), kId},
      {"chapters 20,000 deep.wav", testing::wav_file(testing::id3v2_tag_of(nested_chapters(20'000) + id3_item)), kId},
      {"atoms 80,000 deep.m4a", testing::mp4_atom("moov", nested_tracks(80'000)), ""},
      {"atoms 80,000 deep, then the id.m4a",
       testing::m4a_file_of(testing::mp4_freeform_item("SOUNDSWITCH_ID", kId), nested_tracks(80'000)), kId},
  };
  TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = write(temp, c.name, c.bytes);
    // The child's answer is a single string, so the texts are joined without a separator. With one
    // text or none that equals the id or an empty string, and an id found twice would show up
    // doubled.
    const std::string answer = testing::answer_from_child([&] {
      const Texts texts = custom_tag_texts(file, "soundswitch_id");
      return std::accumulate(texts.begin(), texts.end(), std::string());
    });
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(AudioTags, APathThatIsNoLongerARegularFileAnswersAtOnce) {
  TempDir temp;
  const fs::path tagged = write(temp, "tagged.mp3", testing::mp3_file(testing::id3v2_tag({{"SOUNDSWITCH_ID", kId}})));
  // Shows that the target can be read, so the empty answer through the link at the end can only
  // come from the link.
  ASSERT_EQ(custom_tag_texts(tagged, "soundswitch_id"), Texts{kId});

  // Swapped for a FIFO since it was checked: opening it to read must not
  // wait for a writer.
  const fs::path fifo = temp.path() / "swapped.mp3";
  testing::make_fifo(fifo);
  // Starts with a text, so that an empty list afterwards proves the call ran and gave that answer.
  Texts texts = {"not read"};
  EXPECT_EQ(testing::count_fifo_waits(fifo, [&] { texts = custom_tag_texts(fifo, "soundswitch_id"); }), 0);
  EXPECT_EQ(texts, Texts{});

  // A checked path is canonical: a link in its place is not the file.
  const fs::path link = temp.path() / "link.mp3";
  fs::create_symlink(tagged, link);
  EXPECT_EQ(custom_tag_texts(link, "soundswitch_id"), Texts{});
}

}  // namespace
}  // namespace vaskel::platform
