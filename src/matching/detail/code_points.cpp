/*
 * Decodes UTF-8 through one shared loop that writes to a growing string or to a caller's buffer of
 * 32-bit or 8-bit elements. For a buffer, the caller counts the code points first to size it, and
 * picks the 8-bit form only when the text fits in bytes.
 */
#include "matching/detail/code_points.hpp"

#include <cstdint>

namespace vaskel::matching::detail {

namespace {

// The lead byte alone decides how many bytes are read, with no check of the bounds or of the bytes
// after it, hence the need for valid input. The bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
template <class Out>
void decode_into(Out&& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    const auto next = [&](std::size_t k) {
      return static_cast<char32_t>(static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
    };
    if (lead < 0x80) {
      out.push_back(lead);
      i += 1;
    } else if (lead < 0xE0) {
      out.push_back((static_cast<char32_t>(lead & 0x1F) << 6) | next(1));
      i += 2;
    } else if (lead < 0xF0) {
      out.push_back((static_cast<char32_t>(lead & 0x0F) << 12) | (next(1) << 6) | next(2));
      i += 3;
    } else {
      out.push_back((static_cast<char32_t>(lead & 0x07) << 18) | (next(1) << 12) | (next(2) << 6) |
                    next(3));
      i += 4;
    }
  }
}

}  // namespace

std::u32string code_points(std::string_view utf8) {
  std::u32string out;
  // A code point takes at least one byte, so this is enough room.
  out.reserve(utf8.size());
  decode_into(out, utf8);
  return out;
}

std::size_t code_point_count(std::string_view utf8) {
  std::size_t count = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), one per code point.
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

namespace {

template <class Char>
Char* decode_to(std::string_view utf8, Char* out) {
  struct Writer {
    Char* at;
    void push_back(char32_t c) { *at++ = static_cast<Char>(c); }
  } writer{out};
  decode_into(writer, utf8);
  return writer.at;
}

}  // namespace

char32_t* decode_code_points(std::string_view utf8, char32_t* out) { return decode_to(utf8, out); }

// U+0100 and above start with 0xC4 or a higher lead byte.
bool fits_in_bytes(std::string_view utf8) {
  for (const char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0xC4) return false;
  }
  return true;
}

// Needs fits_in_bytes to hold: the cast would cut U+0141 down to 0x41.
std::uint8_t* decode_code_points(std::string_view utf8, std::uint8_t* out) { return decode_to(utf8, out); }

// The words are views into the given text, which must outlive them.
std::vector<std::string_view> normal_words(std::string_view normal_form) {
  std::vector<std::string_view> words;
  for_each_normal_word(normal_form, [&](std::string_view word) { words.push_back(word); });
  return words;
}

}  // namespace vaskel::matching::detail
