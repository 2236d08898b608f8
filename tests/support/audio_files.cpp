/*
 * Builds tagged audio files as byte strings in memory, from the inside out: text pairs become
 * items or frames, a tag or metadata block takes those in, and a container goes round the result.
 * A size is computed from the finished body it describes, so an inner part must be complete before
 * it is wrapped. Byte order follows the format: ID3v2, FLAC block headers, AIFF and MP4 sizes are
 * big-endian, while WAVE, APE and Vorbis comment numbers are little-endian. The functions share no
 * state and write nothing to disk.
 */
#include "support/audio_files.hpp"

#include <cstdint>

#include "support/id3v2_bytes.hpp"

namespace vaskel::testing {

namespace {

std::string big_endian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string little_endian(std::uint32_t value) {
  // The braces list four chars, so zero bytes are kept and the result is four bytes long for any
  // value: 2000 (0x7D0) gives D0 07 00 00.
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

std::string size_of(const std::string& bytes) { return big_endian(static_cast<std::uint32_t>(bytes.size())); }

// RIFF chunks are padded to an even length.
std::string riff_chunk(const std::string& id, const std::string& body, bool big_endian_size) {
  // The size leaves out the pad byte: a 3-byte body is stored with size 3 but takes 12 bytes. An
  // enclosing chunk does count that pad, since it is part of its body.
  const auto size = static_cast<std::uint32_t>(body.size());
  return id + (big_endian_size ? big_endian(size) : little_endian(size)) + body +
         (body.size() % 2 ? std::string(1, '\0') : std::string());
}

std::string mp4_text(const std::string& text) {
  return mp4_atom("data", big_endian(1) + std::string(4, '\0') + text);  // type 1: UTF-8
}

}  // namespace

std::string id3v2_frame(const std::string& id, const std::string& body) {
  // The frame size is a plain big-endian number in ID3v2.3, unlike the tag size, and leaves out
  // the 10-byte frame header. The two zero bytes are the flags.
  return id + size_of(body) + std::string(2, '\0') + body;
}

std::string id3v2_tag_of(const std::string& frames) {
  // The explicit length 6 keeps the zero bytes that would otherwise end the literal. A syncsafe
  // size holds 7 bits per byte, so 200 bytes of frames give 00 00 01 48.
  return std::string("ID3\x03\x00\x00", 6) + syncsafe(static_cast<std::uint32_t>(frames.size())) + frames;
}

std::string id3v2_user_text(const std::string& description, const std::string& text) {
  // The first zero byte selects ISO-8859-1 and the second ends the description; the text runs to
  // the end of the frame.
  return std::string(1, '\0') + description + std::string(1, '\0') + text;
}

std::string id3v2_tag(const TagItems& user_texts) {
  std::string frames = id3v2_frame("TIT2", std::string(1, '\0') + "A title");
  for (const auto& [description, text] : user_texts) frames += id3v2_frame("TXXX", id3v2_user_text(description, text));
  return id3v2_tag_of(frames);
}

std::string ape_tag(const TagItems& items) {
  std::string body;
  for (const auto& [key, text] : items) {
    body += little_endian(static_cast<std::uint32_t>(text.size())) + little_endian(0) + key +
            std::string(1, '\0') + text;
  }
  // The APE size field covers the items and this footer, so a tag without items still says 32.
  const std::uint32_t footer_size = 32;
  return body + "APETAGEX" + little_endian(2000) +
         little_endian(static_cast<std::uint32_t>(body.size()) + footer_size) +
         little_endian(static_cast<std::uint32_t>(items.size())) + little_endian(0) +
         std::string(8, '\0');
}

std::string mp3_file(const std::string& id3v2, const std::string& ape) {
  // 128 kbit/s at 44.1 kHz: 417-byte frames.
  std::string frames;
  // 4 header bytes and 413 zeros make up the 417, so a reader that steps by frame length lands on
  // the next header.
  for (int i = 0; i < 4; ++i) frames += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
  return id3v2 + frames + ape;
}

std::string vorbis_comment(const TagItems& comments) {
  const std::string vendor = "vaskel tests";
  std::string body = little_endian(static_cast<std::uint32_t>(vendor.size())) + vendor +
                     little_endian(static_cast<std::uint32_t>(comments.size()));
  for (const auto& [key, text] : comments) {
    // The length covers key, "=" and text: "ARTIST" with "Me" is stored as 9.
    const std::string field = key + "=" + text;
    body += little_endian(static_cast<std::uint32_t>(field.size())) + field;
  }
  return body;
}

std::string flac_file_of(const std::vector<std::pair<int, std::string>>& blocks) {
  // 4096-sample blocks, 44.1 kHz, 2 channels, 16 bits, length unknown.
  const std::string stream_info = std::string("\x10\x00\x10\x00", 4) + std::string(6, '\0') +
                                  std::string("\x0A\xC4\x42\xF0", 4) + std::string(4, '\0') +
                                  std::string(16, '\0');
  const auto block = [](int type, bool last, const std::string& body) {
    // The top bit marks the last block, so a final comment block starts with 0x84. The size has
    // only 24 bits, hence the dropped first byte; a body must stay below 16 MiB.
    return std::string(1, static_cast<char>(type | (last ? 0x80 : 0))) +
           big_endian(static_cast<std::uint32_t>(body.size())).substr(1) + body;
  };
  // STREAMINFO has to come first, and carries the last-block mark itself when no other blocks are
  // given.
  std::string file = "fLaC" + block(0, blocks.empty(), stream_info);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    file += block(blocks[i].first, i + 1 == blocks.size(), blocks[i].second);
  }
  return file + std::string("\xFF\xF8", 2);
}

std::string flac_file(const TagItems& comments) { return flac_file_of({{kFlacComment, vorbis_comment(comments)}}); }

std::string wav_file(const std::string& id3v2) {
  // PCM, 2 channels, 44.1 kHz, 16 bits.
  const std::string format("\x01\x00\x02\x00\x44\xAC\x00\x00\x10\xB1\x02\x00\x04\x00\x10\x00", 16);
  // "WAVE" and the chunks after it form the body of the outer chunk, so its size counts them all,
  // pads included.
  const std::string body = "WAVE" + riff_chunk("fmt ", format, false) +
                           riff_chunk("data", std::string(4, '\0'), false) +
                           riff_chunk("id3 ", id3v2, false);
  return riff_chunk("RIFF", body, false);
}

std::string aiff_file(const std::string& id3v2) {
  const std::string body =
      "AIFF" + riff_chunk("COMM", std::string(18, '\0'), true) + riff_chunk("ID3 ", id3v2, true);
  return riff_chunk("FORM", body, true);
}

std::string mp4_atom(const std::string& type, const std::string& body) {
  // An MP4 size includes its own 8-byte header: an empty body gives 8.
  return big_endian(static_cast<std::uint32_t>(8 + body.size())) + type + body;
}

std::string mp4_freeform_item(const std::string& key, const std::string& text) {
  const std::string no_flags(4, '\0');
  return mp4_atom("----", mp4_atom("mean", no_flags + "com.apple.iTunes") + mp4_atom("name", no_flags + key) +
                              mp4_text(text));
}

std::string m4a_file_of(const std::string& items, const std::string& moov_before) {
  const std::string no_flags(4, '\0');
  // The handler goes ahead of ilst and names the kind of metadata that meta holds.
  const std::string handler = mp4_atom("hdlr", no_flags + no_flags + "mdirappl" + std::string(9, '\0'));
  const std::string meta =
      mp4_atom("meta", no_flags + handler + mp4_atom("ilst", mp4_atom("\xA9nam", mp4_text("A title")) + items));
  return mp4_atom("ftyp", "M4A " + std::string(4, '\0') + "M4A mp42isom") + mp4_atom("moov", moov_before + mp4_atom("udta", meta));
}

std::string m4a_file(const TagItems& freeform) {
  std::string items;
  for (const auto& [key, text] : freeform) items += mp4_freeform_item(key, text);
  return m4a_file_of(items);
}

}  // namespace vaskel::testing
