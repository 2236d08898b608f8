/*
 * Decodes single fields from header bytes the caller has already read. id3v2_frame_id copes with
 * too few bytes, but the size and flag functions index fixed positions and expect a header of the
 * full size for its version.
 */
#include "platform/audio_tags/id3v2_frame_header.hpp"

#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform::detail {

namespace {

bool is_id_character(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::int64_t id3v2_frame_header_size(std::uint8_t version) { return version == 2 ? 6 : 10; }

std::optional<std::string> id3v2_frame_id(std::string_view header, std::uint8_t version) {
  std::string_view id = header.substr(0, version == 2 ? 3 : 4);
  // Only 2.3 ids are trimmed; in 2.4 the NUL fails the character test below.
  if (version == 3 && id.size() == 4 && id.back() == '\0') id.remove_suffix(1);
  if (id.size() < 3) return std::nullopt;
  for (const char c : id) {
    if (!is_id_character(c)) return std::nullopt;
  }
  return std::string(id);
}

bool is_user_text_frame(std::string_view id) { return id == "TXXX" || id == "TXX"; }

std::int64_t id3v2_plain_frame_size(std::string_view header, std::uint8_t version) {
  if (version == 2) return static_cast<std::int64_t>(big_endian_at(header, 3, 3));
  return static_cast<std::int64_t>(big_endian_at(header, 4, 4));
}

std::uint8_t id3v2_frame_flags(std::string_view header, std::uint8_t version) {
  return version == 2 ? 0 : static_cast<std::uint8_t>(header[9]);
}

bool has_defined_flags_only(std::string_view header) {
  // The mask covers the low five bits of both flag bytes, leaving the top three free to be set.
  constexpr unsigned char kUndefined = 0x1F;
  return (static_cast<unsigned char>(header[8]) & kUndefined) == 0 &&
         (static_cast<unsigned char>(header[9]) & kUndefined) == 0;
}

}  // namespace vaskel::platform::detail
