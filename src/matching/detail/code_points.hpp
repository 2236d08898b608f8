// UTF-8 text as code points and back, for the comparisons that count in
// code points. Inputs are valid UTF-8 (the texts of the matching are).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vaskel::matching::detail {

std::u32string code_points(std::string_view utf8);

void append_utf8(std::string& out, char32_t code_point);

// The words of a normal form: normal forms separate words by one ASCII space
// and have no other white space.
std::vector<std::string_view> normal_words(std::string_view normal_form);

}  // namespace vaskel::matching::detail
