// Text rules shared by every subsystem: UTF-8 validity and encoding, the
// lossy conversion by which outside bytes become text, trimming, and
// comparison of names found on disk with the fixed names of a library.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vaskel {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 bytes of `code_point`, a Unicode scalar value.
void append_utf8(std::string& text, char32_t code_point);

// Bytes as UTF-8 text, each maximal ill-formed subsequence replaced by one
// U+FFFD (the Unicode "maximal subpart" practice): E2 82 7A FF gives
// U+FFFD 'z' U+FFFD. Valid input comes back unchanged.
std::string lossy_utf8(std::string_view bytes);

// A path as it leaves the backend: its bytes converted lossily, never raw.
std::string path_text(const std::filesystem::path& path);

// Removes code points with the Unicode White_Space property from both ends.
// Bytes that are not valid UTF-8 are not white space and stop the trimming.
std::string_view trim_white_space(std::string_view text);

bool is_white_space(char32_t code_point);

// The pieces of `text` between runs of White_Space code points, empty pieces
// dropped; they point into `text`. Bytes that are not valid UTF-8 are not
// white space and stay inside their piece.
std::vector<std::string_view> split_at_white_space(std::string_view text);

// The number of Unicode scalar values of valid UTF-8 text (for invalid text,
// the bytes that do not continue a sequence).
std::size_t code_point_count(std::string_view text);

// Only 'A' to 'Z' change; every other byte stays.
std::string ascii_lower(std::string_view text);
// Only 'a' to 'z' change; every other byte stays.
std::string ascii_upper(std::string_view text);

// Equal length and equal bytes after ASCII lower-casing; letters outside
// ASCII compare exactly. The test by which names on disk meet fixed names.
bool equals_ascii_case_insensitive(std::string_view name, std::string_view fixed);

// Where `part` last begins in `text`, as text.rfind(part) answers: a
// catalog searches every track's path for its texts, and the standard
// library's search compares at every place rather than where the first
// byte matches.
std::size_t last_place_of(std::string_view text, std::string_view part);

}  // namespace vaskel
