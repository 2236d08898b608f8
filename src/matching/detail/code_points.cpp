#include "matching/detail/code_points.hpp"

#include <cstdint>

namespace vaskel::matching::detail {

std::u32string code_points(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    const auto next = [&](std::size_t k) {
      return static_cast<char32_t>(static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
    };
    if (lead < 0x80) {
      out += lead;
      i += 1;
    } else if (lead < 0xE0) {
      out += (static_cast<char32_t>(lead & 0x1F) << 6) | next(1);
      i += 2;
    } else if (lead < 0xF0) {
      out += (static_cast<char32_t>(lead & 0x0F) << 12) | (next(1) << 6) | next(2);
      i += 3;
    } else {
      out += (static_cast<char32_t>(lead & 0x07) << 18) | (next(1) << 12) | (next(2) << 6) |
             next(3);
      i += 4;
    }
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::vector<std::string_view> normal_words(std::string_view normal_form) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < normal_form.size()) {
    std::size_t end = normal_form.find(' ', start);
    if (end == std::string_view::npos) end = normal_form.size();
    if (end > start) words.push_back(normal_form.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

}  // namespace vaskel::matching::detail
