/*
 * Assembles tags from the inside out: callers build a body, wrap it in a frame and wrap the joined
 * frames in a tag, each layer measuring the one it is given. Nothing is validated, so malformed
 * layouts can be built too.
 */
#include "support/id3v2_bytes.hpp"

namespace vaskel::testing {

namespace {

// Built by count, because a string made from the literal "\0" would be empty.
const std::string kNul(1, '\0');

}  // namespace

std::string big_endian_bytes(std::uint32_t value, int count) {
  std::string bytes;
  // 0x0102 in 3 bytes gives 00 01 02. `count` must not exceed 4, or the shift would be wider than
  // the value.
  for (int i = count - 1; i >= 0; --i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string syncsafe(std::uint32_t value) {
  // 257 becomes 00 00 02 01, as 2 * 128 + 1; bits above the 28th are dropped.
  return {static_cast<char>((value >> 21) & 0x7F), static_cast<char>((value >> 14) & 0x7F),
          static_cast<char>((value >> 7) & 0x7F), static_cast<char>(value & 0x7F)};
}

std::string id3v2_tag_version(int version, int flags, const std::string& frames) {
  // The size counts the frames alone, without the ten header bytes.
  return "ID3" + std::string{static_cast<char>(version), '\0', static_cast<char>(flags)} +
         syncsafe(static_cast<std::uint32_t>(frames.size())) + frames;
}

std::string id3v2_frame_v22(const std::string& id, const std::string& body) {
  return id + big_endian_bytes(static_cast<std::uint32_t>(body.size()), 3) + body;
}

std::string id3v2_frame_v23(const std::string& id, const std::string& body, int flags) {
  // `flags` fills the second flag byte; the first stays 0.
  return id + big_endian_bytes(static_cast<std::uint32_t>(body.size()), 4) + kNul + static_cast<char>(flags) + body;
}

std::string id3v2_frame_v24(const std::string& id, const std::string& body, int flags, Id3v2Size size) {
  const auto length = static_cast<std::uint32_t>(body.size());
  return id + (size == Id3v2Size::Syncsafe ? syncsafe(length) : big_endian_bytes(length, 4)) + kNul +
         static_cast<char>(flags) + body;
}

std::string id3v2_user_text_encoded(int encoding, const std::string& description, const std::string& value) {
  // Encodings 1 and 2 are UTF-16, whose terminator is a whole two-byte unit.
  const std::string terminator = encoding == 1 || encoding == 2 ? std::string(2, '\0') : kNul;
  return static_cast<char>(encoding) + description + terminator + value;
}

std::string utf16le(const std::string& ascii) {
  std::string units;
  for (const char c : ascii) units += std::string{c, '\0'};
  return units;
}

std::string utf16be(const std::string& ascii) {
  std::string units;
  for (const char c : ascii) units += std::string{'\0', c};
  return units;
}

std::string unsynchronised(const std::string& bytes) {
  std::string stored;
  stored.reserve(bytes.size() + bytes.size() / 128);
  for (const char c : bytes) {
    stored += c;
    if (c == '\xFF') stored += kNul;
  }
  return stored;
}

}  // namespace vaskel::testing
