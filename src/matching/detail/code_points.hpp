// UTF-8 text as code points and back, for the comparisons that count in
// code points. Inputs are valid UTF-8 (the texts of the matching are).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"

namespace vaskel::matching::detail {

std::u32string code_points(std::string_view utf8);
// The number of code points of `utf8`, and its code points written from
// `out` on (returns the end).
std::size_t code_point_count(std::string_view utf8);
char32_t* decode_code_points(std::string_view utf8, char32_t* out);
// Whether every code point of `utf8` is below 256, so that a byte holds
// each; and those code points written from `out` on.
bool fits_in_bytes(std::string_view utf8);
std::uint8_t* decode_code_points(std::string_view utf8, std::uint8_t* out);

using vaskel::append_utf8;

// The words of a normal form: normal forms separate words by one ASCII space
// and have no other white space.
std::vector<std::string_view> normal_words(std::string_view normal_form);

template <class Visit>
void for_each_normal_word(std::string_view normal_form, Visit visit) {
  std::size_t start = 0;
  while (start < normal_form.size()) {
    std::size_t end = normal_form.find(' ', start);
    if (end == std::string_view::npos) end = normal_form.size();
    if (end > start) visit(normal_form.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace vaskel::matching::detail
