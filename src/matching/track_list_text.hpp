// The text of a track list file: UTF-8 with or without a byte-order mark,
// or UTF-16 of either byte order marked by its byte-order mark, cut into
// numbered lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace vaskel::matching {

// The file's text without its byte-order mark, line breaks kept. Nothing
// is guessed: a file without a mark is UTF-8 or refused.
Result<std::string> read_track_list_text(const std::filesystem::path& path);

// Code units from consecutive byte pairs of `bytes` (even length): the
// first byte of a pair is the low-order one (le) or the high-order one (be).
std::u16string decode_utf16_le(std::string_view bytes);
std::u16string decode_utf16_be(std::string_view bytes);

struct NumberedLine {
  std::uint64_t number = 0;  // 1-based among all lines, empty ones included
  std::string text;          // trimmed, never empty
  bool operator==(const NumberedLine&) const = default;
};

// The non-empty lines, in order. A line ends at each LF (a CR before it is
// dropped); a lone CR is an ordinary character.
std::vector<NumberedLine> numbered_track_lines(std::string_view text);

}  // namespace vaskel::matching
