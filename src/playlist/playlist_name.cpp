#include "playlist/playlist_name.hpp"

#include <cstdint>

#include "common/text.hpp"

namespace vaskel::playlist {

namespace {

// In valid UTF-8 a 0xC2 byte always leads a two-byte sequence, and
// U+0080 to U+009F are exactly 0xC2 followed by 0x80 to 0x9F.
bool holds_forbidden_character(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(name[i]);
    if (byte < 0x20 || byte == '/' || byte == '\\' || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < name.size()) {
      const auto next = static_cast<std::uint8_t>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace

Result<std::string> validate_playlist_name(std::string_view requested) {
  const std::string_view name = trim_white_space(requested);
  if (name.empty()) return fail("Enter a playlist name.");
  if (code_point_count(name) > kMaxPlaylistNameLength) {
    return fail("The playlist name must be 200 characters or fewer.");
  }
  if (holds_forbidden_character(name)) {
    return fail("The playlist name cannot contain slashes or control characters.");
  }
  return std::string(name);
}

}  // namespace vaskel::playlist
