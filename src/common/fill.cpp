/*
 * Copies the pattern from left to right, putting the next piece at each "{}"; inserted text is not
 * rescanned, so braces inside an argument stay literal.
 */
#include "common/fill.hpp"

namespace vaskel::detail {

std::string fill_pieces(std::string_view pattern, std::initializer_list<std::string> pieces) {
  std::string out;
  out.reserve(pattern.size() + 32);
  auto next = pieces.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' &&
        next != pieces.end()) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace vaskel::detail
