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

// The most bytes a track list file may hold: 1 MiB. A list of 10,000
// tracks, far more than a set or a captured playlist holds, takes about
// 600 KB. The preview's answer repeats a whole track record for every line
// that finds one, a duplicate line included, so its rows cost up to about
// 150 times the list's bytes: 174,762 lines "A - B" answer 149 MB and the
// preview peaks near 520 MB, well under 1 GB.
inline constexpr std::uint64_t kMaxTrackListBytes = std::uint64_t{1} << 20;

inline constexpr std::string_view kTrackListNotRegularMessage =
    "Cannot read the TXT file: it is not a regular file (a named pipe, a device or a socket).";
inline constexpr std::string_view kTrackListTooLargeMessage =
    "The TXT file is larger than 1 MiB (1048576 bytes), the most a track list may hold.";

// The file's text without its byte-order mark, line breaks kept. Nothing
// is guessed: a file without a mark is UTF-8 or refused.
//
// Only a regular file of at most kMaxTrackListBytes is read; it is opened
// without waiting, so a named pipe without a writer is refused at once
// rather than read forever. A folder gives the system's "Is a directory".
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
