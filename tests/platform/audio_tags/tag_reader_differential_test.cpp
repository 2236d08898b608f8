// The product's tag readers beside TagLib's, on files of every layout they
// read: written by TagLib's own writers where TagLib writes the layout,
// built byte by byte where no writer the project depends on does. The
// SOUNDSWITCH_ID found must be the same, except where a comment in the
// table says why TagLib is wrong.
#include <zlib.h>

#include <gtest/gtest.h>

#include <taglib/flacpicture.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "common/text.hpp"
#include "platform/audio_tags/audio_tags.hpp"
#include "platform/audio_tags/taglib_tags.hpp"
#include "platform/uuid_text.hpp"
#include "support/audio_files.hpp"
#include "support/id3v2_bytes.hpp"
#include "support/ogg_files.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::platform {
namespace {

namespace fs = std::filesystem;
using testing::id3v2_frame_v22;
using testing::id3v2_frame_v23;
using testing::id3v2_frame_v24;
using testing::id3v2_tag_version;
using testing::id3v2_user_text_encoded;
using testing::TagLibTag;
using testing::utf16be;
using testing::utf16le;

constexpr char kId[] = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
const std::string kKey = "SOUNDSWITCH_ID";
const std::string kNul(1, '\0');
constexpr std::size_t kMB = 1'000'000;

// What read_soundswitch_id_tag answers from: the first text that, trimmed,
// is a UUID.
std::optional<std::string> product_soundswitch_id(const fs::path& file) {
  for (const std::string& text : custom_tag_texts(file, "soundswitch_id")) {
    if (auto id = normalize_uuid(trim_white_space(text))) return id;
  }
  return std::nullopt;
}

void write_bytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A bare stream of the file's format, then TagLib's tag.
std::function<void(const fs::path&)> by_taglib(std::string bare, TagLibTag tag) {
  return [bare = std::move(bare), tag = std::move(tag)](const fs::path& file) {
    write_bytes(file, bare);
    testing::write_with_taglib(file, tag);
  };
}

std::function<void(const fs::path&)> built(std::function<std::string()> bytes) {
  return [bytes = std::move(bytes)](const fs::path& file) { write_bytes(file, bytes()); };
}

TagLibTag tagged(TagLib::String::Type encoding = TagLib::String::Latin1, int version = 4) {
  return {.id = kId, .encoding = encoding, .id3v2_version = version};
}

TagLibTag with_picture(std::size_t bytes, bool first, int version = 4) {
  return {.id = kId, .picture_bytes = bytes, .picture_first = first, .id3v2_version = version};
}

std::string latin1_item(const std::string& value) { return id3v2_user_text_encoded(0, kKey, value); }

// The zlib stream of `bytes`.
std::string zlib_compressed(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string stream(size, '\0');
  const int rc = compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
                           reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 9);
  EXPECT_EQ(rc, Z_OK);
  stream.resize(size);
  return stream;
}

// The id's item, compressed, after its size: plain in 2.3, syncsafe (the
// data length) in 2.4.
std::string compressed_item(int version) {
  const std::string item = latin1_item(kId);
  const auto size = static_cast<std::uint32_t>(item.size());
  return (version == 3 ? testing::big_endian_bytes(size, 4) : testing::syncsafe(size)) + zlib_compressed(item);
}

std::string title_frame23() { return id3v2_frame_v23("TIT2", kNul + "A title"); }

// A Vorbis comment with a picture field (the FLAC picture block, base64,
// as TagLib renders it) ahead of the id.
std::string comment_with_picture_first(std::size_t picture_bytes) {
  TagLib::FLAC::Picture picture;
  picture.setMimeType("image/jpeg");
  picture.setType(TagLib::FLAC::Picture::FrontCover);
  const std::string data = testing::picture_data(picture_bytes);
  picture.setData(TagLib::ByteVector(data.data(), static_cast<unsigned int>(data.size())));
  const TagLib::ByteVector base64 = picture.render().toBase64();
  return testing::vorbis_comment(
      {{"METADATA_BLOCK_PICTURE", std::string(base64.data(), base64.size())}, {kKey, kId}});
}

// An unsynchronised 2.3 tag: its frames as they are meant, then stored
// with a NUL after every 0xFF.
std::string unsynchronised_tag23(const std::string& frames) {
  return id3v2_tag_version(3, 0x80, testing::unsynchronised(frames + std::string(64, '\0')));
}

std::string picture_frame23(std::size_t size) {
  return id3v2_frame_v23("APIC", std::string("\0image/jpeg\0\x03\0", 14) + testing::picture_data(size));
}

const std::optional<std::string> kTagLibFindsNone = std::nullopt;

struct Case {
  std::string name;  // of the file; its extension names the format
  std::function<void(const fs::path&)> make;
  // Where TagLib is wrong: what it answers instead (the reason is in a
  // comment beside the case).
  std::optional<std::optional<std::string>> taglib_answer = std::nullopt;
};

std::vector<Case> cases() {
  const std::string mp3 = testing::mp3_file("");
  const std::string ogg = testing::ogg_vorbis_file(testing::vorbis_comment({}));
  const std::string opus = testing::ogg_opus_file(testing::vorbis_comment({}));
  const auto in_mp3 = [](std::string tag) { return [tag = std::move(tag)] { return testing::mp3_file(tag); }; };
  const std::string utf16_item = id3v2_user_text_encoded(1, "\xFF\xFE" + utf16le(kKey), "\xFF\xFE" + utf16le(kId));
  return {
      // As TagLib writes them.
      {"ID3v2.4, Latin-1.mp3", by_taglib(mp3, tagged())},
      {"ID3v2.4, UTF-8.mp3", by_taglib(mp3, tagged(TagLib::String::UTF8))},
      {"ID3v2.4, UTF-16.mp3", by_taglib(mp3, tagged(TagLib::String::UTF16))},
      {"ID3v2.4, UTF-16BE.mp3", by_taglib(mp3, tagged(TagLib::String::UTF16BE))},
      {"ID3v2.3, UTF-16.mp3", by_taglib(mp3, tagged(TagLib::String::UTF16, 3))},
      {"ID3v2.3, the id after a 3 MB cover.mp3", by_taglib(mp3, with_picture(3 * kMB, true, 3))},
      {"ID3v2.4, the id after a 17 MB cover.mp3", by_taglib(mp3, with_picture(17 * kMB, true))},
      {"ID3v2.4, the id before a 17 MB cover.mp3", by_taglib(mp3, with_picture(17 * kMB, false))},
      {"APE.mp3", by_taglib(mp3, {.id = kId, .ape = true})},
      {"the comment, then a 2 MB picture.flac", by_taglib(testing::flac_file_of({}), with_picture(2 * kMB, false))},
      {"a freeform item and a 2 MB cover.m4a", by_taglib(testing::m4a_file_of(""), with_picture(2 * kMB, false))},
      {"ID3v2.4.wav", by_taglib(testing::wav_file(""), tagged())},
      {"ID3v2.3.aiff", by_taglib(testing::aiff_file(""), tagged(TagLib::String::UTF16, 3))},
      {"Vorbis.ogg", by_taglib(ogg, tagged())},
      {"Opus.opus", by_taglib(opus, tagged())},
      {"Vorbis, the id before a 9 MB picture.ogg", by_taglib(ogg, with_picture(9 * kMB, false))},
      {"Vorbis, the id after a 9 MB picture.ogg", by_taglib(ogg, with_picture(9 * kMB, true))},
      {"Opus, the id after a 9 MB picture.opus", by_taglib(opus, with_picture(9 * kMB, true))},

      // Written by other programs.
      {"Vorbis on 4 KiB pages, the id after a 7 MB picture.ogg",
       built([] { return testing::ogg_vorbis_file(comment_with_picture_first(7 * kMB)); })},
      // Its picture field is larger than all that a file may cost to read.
      {"Opus on 4 KiB pages, the id after a 13 MB picture.opus",
       built([] { return testing::ogg_opus_file(comment_with_picture_first(13 * kMB)); })},
      {"ID3v2.3 unsynchronised, the id after 17 MB of art.mp3",
       built(in_mp3(unsynchronised_tag23(title_frame23() + picture_frame23(17 * kMB) +
                                         id3v2_frame_v23("TXXX", latin1_item(kId)))))},
      {"ID3v2.3 unsynchronised, the id after a small picture.mp3",
       built(in_mp3(unsynchronised_tag23(picture_frame23(20'000) + id3v2_frame_v23("TXXX", latin1_item(kId)))))},
      {"ID3v2.3, a compressed TXXX.mp3",
       built(in_mp3(id3v2_tag_version(3, 0, title_frame23() + id3v2_frame_v23("TXXX", compressed_item(3), 0x80))))},
      // Compressed, with its data length.
      {"ID3v2.4, a compressed TXXX.mp3",
       built(in_mp3(id3v2_tag_version(4, 0, id3v2_frame_v24("TXXX", compressed_item(4), 0x09))))},
      {"ID3v2.3 by iTunes, with the ids of 2.2.mp3",
       built(in_mp3(id3v2_tag_version(3, 0,
                                      id3v2_frame_v23(std::string("TT2\0", 4), kNul + "A title") +
                                          id3v2_frame_v23(std::string("TXX\0", 4), latin1_item(kId)))))},
      {"UTF-16, the value without the description's BOM.mp3",
       built(in_mp3(id3v2_tag_version(
           3, 0, id3v2_frame_v23("TXXX", id3v2_user_text_encoded(1, "\xFE\xFF" + utf16be(kKey), utf16be(kId))))))},
      {"ID3v2 after 2,000 zero bytes.mp3",
       built([] { return std::string(2000, '\0') + testing::mp3_file(testing::id3v2_tag({{kKey, kId}})); })},
      {"ID3v2.2.mp3",
       built(in_mp3(id3v2_tag_version(2, 0, id3v2_frame_v22("TT2", kNul + "A title") +
                                               id3v2_frame_v22("TXX", latin1_item(kId)))))},
      {"ID3v2.4 unsynchronised.mp3",
       built(in_mp3(id3v2_tag_version(4, 0x80, id3v2_frame_v24("TXXX", testing::unsynchronised(utf16_item)))))},

      // Where TagLib is wrong. It takes a 2.3 extended header's size as
      // 2.4 counts it (the size field included), lands 4 bytes short, on
      // the header's own flags, and takes their zeros for the padding.
      {"ID3v2.3 with an extended header.mp3",
       built(in_mp3(id3v2_tag_version(3, 0x40, testing::big_endian_bytes(6, 4) + std::string(6, '\0') +
                                                  id3v2_frame_v23("TXXX", latin1_item(kId))))),
       kTagLibFindsNone},
      // It reads a grouped frame's group byte as the text encoding.
      {"ID3v2.3, a grouped TXXX.mp3",
       built(in_mp3(id3v2_tag_version(3, 0, id3v2_frame_v23("TXXX", "\x07" + latin1_item(kId), 0x20)))),
       kTagLibFindsNone},
      {"ID3v2.4, a grouped TXXX.mp3",
       built(in_mp3(id3v2_tag_version(4, 0, id3v2_frame_v24("TXXX", "\x07" + latin1_item(kId), 0x40)))),
       kTagLibFindsNone},
      // It drops every UTF-16 text of a frame that has no byte-order mark
      // at all; the product reads them little-endian, as Windows programs
      // write them, rather than lose an id that is there.
      {"UTF-16 without a byte-order mark.mp3",
       built(in_mp3(id3v2_tag_version(
           3, 0, id3v2_frame_v23("TXXX", id3v2_user_text_encoded(1, utf16le(kKey), utf16le(kId)))))),
       kTagLibFindsNone},
  };
}

TEST(TagReaderDifferential, FindsTheSoundSwitchIdWhereTagLibDoes) {
  testing::TempDir temp;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const fs::path file = temp.path() / c.name;
    c.make(file);
    const auto product = product_soundswitch_id(file);
    EXPECT_EQ(product, kId);
    EXPECT_EQ(testing::taglib_soundswitch_id(file), c.taglib_answer.value_or(product));
    fs::remove(file);
  }
}

}  // namespace
}  // namespace vaskel::platform
