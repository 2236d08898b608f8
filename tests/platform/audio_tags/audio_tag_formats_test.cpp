// The tag readers on the variants of each format that real files carry:
// ID3v2 versions, encodings and flags, a FLAC stream behind an ID3v2 tag,
// APE items, MP4 atom forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio_tags/audio_tags.hpp"
#include "support/audio_files.hpp"
#include "support/id3v2_bytes.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::platform {
namespace {

namespace fs = std::filesystem;
using testing::big_endian_bytes;
using testing::id3v2_frame_v22;
using testing::id3v2_frame_v23;
using testing::id3v2_frame_v24;
using testing::id3v2_tag_version;
using testing::id3v2_user_text_encoded;
using testing::Id3v2Size;
using testing::syncsafe;
using testing::unsynchronised;
using testing::utf16be;
using testing::utf16le;
using Texts = std::vector<std::string>;

// Stored in upper case while expect_texts asks for the lower-case name, so each expected text also
// depends on names matching without regard to case.
const std::string kKey = "SOUNDSWITCH_ID";
// Built from a count, because converting the literal "\0" to a std::string would give an empty
// string.
const std::string kNul(1, '\0');

std::string latin1_item(const std::string& value) { return id3v2_user_text_encoded(0, kKey, value); }

// Encoding 1 is UTF-16 with a byte order mark, and description and value each carry their own. FF
// followed by FE is a pair that unsynchronisation has to break up, as FF 00 FE, so the
// unsynchronised cases below fail if a reader doesn't undo it. Must stay below kKey, since globals
// of one source file are initialised in order.
const std::string kUtf16Item = id3v2_user_text_encoded(1, "\xFF\xFE" + utf16le(kKey), "\xFF\xFE" + utf16le("wide"));

// The name becomes a file name as it stands, so it must hold no slash and must end in the
// extension of the format under test.
fs::path write(const testing::TempDir& temp, const std::string& name, const std::string& bytes) {
  const fs::path file = temp.path() / name;
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

// One file and the texts expected from it, in the order the reader must give them. An empty list
// means that nothing may be found.
struct Case {
  std::string name;
  std::string bytes;
  Texts texts;
};

void expect_texts(const std::vector<Case>& cases) {
  testing::TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(custom_tag_texts(write(temp, c.name, c.bytes), "soundswitch_id"), c.texts);
  }
}

// The cases pair a form that must be read with one that must end or skip the reading. Frames
// behind zero padding, or behind a frame that claims 1000 bytes, are not reached, yet the text
// found before them is kept. Compressed and encrypted frames are skipped and the frame after them
// is still read. Several matching frames all count, in tag order and with duplicates: "every
// encoding" expects the same accented word twice, once from Latin-1 E9 and once from UTF-8, both
// answered as C3 A9.
TEST(AudioTagFormats, Id3v2VersionsEncodingsAndFlags) {
  // The body is 201 bytes, encoding byte included. As a syncsafe size that is 00 00 01 49 (1 * 128
  // + 73), as a plain one 00 00 00 C9. Up to 127 the two forms are equal and the case would prove
  // nothing.
  const std::string title = id3v2_frame_v24("TIT2", kNul + std::string(200, 't'));  // past 127 bytes
  // Stands in front of the frame with the wanted text, so a reader that takes its size for the
  // wrong form looks for the next frame in the wrong place and misses the text.
  const std::string plain_title = id3v2_frame_v24("TIT2", kNul + std::string(200, 't'), 0, Id3v2Size::Plain);
  // The extended headers both say 6 but count differently: in 2.3 the six bytes after the size
  // field, in 2.4 the whole header, 4 + 2. The junk cases fix the search limit: a tag that starts
  // at byte 65,536 is found, one at 65,537 is not. Real audio frames end the search as well, but a
  // lone frame header followed by junk does not.
  expect_texts({
      {"2.2.mp3", testing::mp3_file(id3v2_tag_version(2, 0, id3v2_frame_v22("TT2", kNul + "A title") + id3v2_frame_v22("TXX", latin1_item("v2.2")))),
       {"v2.2"}},
      {"2.4 syncsafe sizes.mp3", testing::mp3_file(id3v2_tag_version(4, 0, title + id3v2_frame_v24("TXXX", latin1_item("syncsafe")))),
       {"syncsafe"}},
      // As some writers store 2.4 sizes: plain integers, as in 2.3.
      {"2.4 plain sizes.mp3",
       testing::mp3_file(id3v2_tag_version(4, 0, plain_title + id3v2_frame_v24("TXXX", latin1_item("plain"), 0, Id3v2Size::Plain))), {"plain"}},
      {"2.4 unsynchronised frame.mp3", testing::mp3_file(id3v2_tag_version(4, 0, id3v2_frame_v24("TXXX", unsynchronised(kUtf16Item), 0x02))),
       {"wide"}},
      {"2.4 unsynchronised tag.mp3", testing::mp3_file(id3v2_tag_version(4, 0x80, id3v2_frame_v24("TXXX", unsynchronised(kUtf16Item)))),
       {"wide"}},
      {"2.4 group and data length.mp3",
       testing::mp3_file(id3v2_tag_version(4, 0, id3v2_frame_v24("TXXX", "\x07" + big_endian_bytes(9, 4) + latin1_item("grouped"), 0x41))),
       {"grouped"}},
      {"2.4 several values.mp3", testing::mp3_file(id3v2_tag_version(4, 0, id3v2_frame_v24("TXXX", latin1_item("one" + kNul + "two")))),
       {"one", "two"}},
      {"2.3 unsynchronised tag.mp3", testing::mp3_file(id3v2_tag_version(3, 0x80, unsynchronised(id3v2_frame_v23("TXXX", kUtf16Item)))),
       {"wide"}},
      {"2.3 extended header.mp3",
       testing::mp3_file(id3v2_tag_version(3, 0x40, big_endian_bytes(6, 4) + std::string(6, '\0') + id3v2_frame_v23("TXXX", latin1_item("ext")))),
       {"ext"}},
      {"2.4 extended header.mp3",
       testing::mp3_file(id3v2_tag_version(4, 0x40, syncsafe(6) + std::string(2, '\0') + id3v2_frame_v24("TXXX", latin1_item("ext")))),
       {"ext"}},
      {"every encoding.mp3",
       testing::mp3_file(id3v2_tag_version(3, 0,
                             id3v2_frame_v23("TXXX", id3v2_user_text_encoded(0, kKey, "caf\xE9")) +
                                 id3v2_frame_v23("TXXX", id3v2_user_text_encoded(1, "\xFE\xFF" + utf16be(kKey), "\xFE\xFF" + utf16be("be"))) +
                                 id3v2_frame_v23("TXXX", id3v2_user_text_encoded(2, utf16be(kKey), utf16be("plain be"))) +
                                 id3v2_frame_v23("TXXX", id3v2_user_text_encoded(3, kKey, "caf\xC3\xA9")))),
       {"caf\xC3\xA9", "be", "plain be", "caf\xC3\xA9"}},
      {"other descriptions.mp3",
       testing::mp3_file(id3v2_tag_version(3, 0, id3v2_frame_v23("TXXX", id3v2_user_text_encoded(0, kKey + "X", "no")) +
                                       id3v2_frame_v23("TXXX", id3v2_user_text_encoded(0, "soundSwitch_id", "yes")))),
       {"yes"}},
      {"compressed and encrypted frames.mp3",
       testing::mp3_file(id3v2_tag_version(3, 0, id3v2_frame_v23("TXXX", big_endian_bytes(20, 4) + latin1_item("zipped"), 0x80) +
                                       id3v2_frame_v23("TXXX", "\x01" + latin1_item("hidden"), 0x40) +
                                       id3v2_frame_v23("TXXX", latin1_item("clear")))),
       {"clear"}},
      {"frames behind the padding.mp3",
       testing::mp3_file(id3v2_tag_version(3, 0, id3v2_frame_v23("TXXX", latin1_item("a")) + std::string(16, '\0') +
                                       id3v2_frame_v23("TXXX", latin1_item("b")))),
       {"a"}},
      {"a frame larger than its tag.mp3",
       testing::mp3_file(id3v2_tag_version(3, 0, id3v2_frame_v23("TXXX", latin1_item("a")) + "TXXX" + big_endian_bytes(1000, 4) + std::string(2, '\0') +
                                       latin1_item("b"))),
       {"a"}},
      {"a tag behind junk.mp3", std::string(1000, 'j') + testing::mp3_file(id3v2_tag_version(3, 0, id3v2_frame_v23("TXXX", latin1_item("a")))),
       {"a"}},
      {"a tag behind 64 KiB of junk.mp3",
       std::string(64 << 10, 'j') + testing::mp3_file(id3v2_tag_version(3, 0, id3v2_frame_v23("TXXX", latin1_item("a")))), {"a"}},
      {"a tag behind more junk.mp3",
       std::string((64 << 10) + 1, 'j') + testing::mp3_file(id3v2_tag_version(3, 0, id3v2_frame_v23("TXXX", latin1_item("a")))), {}},
      {"a tag behind the first frame.mp3",
       testing::mp3_file("") + testing::mp3_file(id3v2_tag_version(3, 0, id3v2_frame_v23("TXXX", latin1_item("a")))), {}},
      {"a tag behind a stray frame sync.mp3",
       std::string("\xFF\xFB\x90\x64", 4) + std::string(100, 'j') +
           testing::mp3_file(id3v2_tag_version(3, 0, id3v2_frame_v23("TXXX", latin1_item("a")))),
       {"a"}},
  });
}

// The tag inside the FLAC stream is expected before the ID3v2 tag, although the ID3v2 tag comes
// first in the file.
TEST(AudioTagFormats, FlacApeAndMp4Forms) {
  const testing::TagItems comment = {{"soundswitch_id", "comment"}};
  const std::string no_flags(4, '\0');
  // Type 1 marks UTF-8 text and type 0 binary data. An item that holds both must give the text
  // alone.
  const auto data = [&](std::uint32_t type, const std::string& value) {
    return testing::mp4_atom("data", big_endian_bytes(type, 4) + no_flags + value);
  };
  // Takes its children ready made, so that a case can leave out the mean atom or put in two data
  // atoms.
  const auto freeform = [&](const std::string& body) { return testing::mp4_atom("----", body); };
  const std::string mean = testing::mp4_atom("mean", no_flags + "com.apple.iTunes");
  const std::string name = testing::mp4_atom("name", no_flags + kKey);
  // QuickTime's meta atom holds its children without version and flags.
  const std::string quicktime_meta =
      testing::mp4_atom("meta", testing::mp4_atom("hdlr", std::string(25, '\0')) +
                                    testing::mp4_atom("ilst", testing::mp4_freeform_item(kKey, "quicktime")));
  // A size field of 1 says that the real size follows the type as 64 bits. This holds the upper
  // half of it, and the case adds the lower half.
  const std::string large_moov_header = big_endian_bytes(1, 4) + "moov" + big_endian_bytes(0, 4);
  // Built ahead of the list because its length goes into the moov size: 16 + udta.size(), where 16
  // is the header of 4 + 4 + 8 bytes. Its meta atom has the four bytes of version and flags that
  // the QuickTime one above lacks.
  const std::string udta = testing::mp4_atom("udta", testing::mp4_atom("meta", no_flags + testing::mp4_atom("ilst", testing::mp4_freeform_item(kKey, "64-bit"))));
  expect_texts({
      {"behind an ID3v2 tag.flac",
       testing::id3v2_tag({{kKey, "id3"}}) + testing::flac_file(comment), {"comment", "id3"}},
      {"a stream after junk.flac", std::string(100, 'j') + testing::flac_file(comment), {"comment"}},
      {"no STREAMINFO first.flac", "fLaC" + std::string("\x84\x00\x00\x00", 4), {}},
      {"several APE items.mp3",
       testing::mp3_file("", testing::ape_tag({{"SoundSwitch_Id", "first"}, {"TITLE", "x"}, {kKey, "a" + kNul + "b"}})),
       {"first", "a", "b"}},
      {"data of other types.m4a",
       testing::m4a_file_of(freeform(mean + name + data(0, "binary") + data(1, "text"))), {"text"}},
      {"a freeform item without its mean.m4a", testing::m4a_file_of(freeform(name + data(1, "text"))), {}},
      {"a QuickTime meta atom.m4a",
       testing::mp4_atom("ftyp", "M4A " + no_flags) + testing::mp4_atom("moov", testing::mp4_atom("udta", quicktime_meta)),
       {"quicktime"}},
      {"a 64-bit size.m4a",
       testing::mp4_atom("ftyp", "M4A " + no_flags) + large_moov_header + big_endian_bytes(16 + static_cast<std::uint32_t>(udta.size()), 4) + udta,
       {"64-bit"}},
  });
}

}  // namespace
}  // namespace vaskel::platform
