/*
 * Rebuilds the text from its pieces, putting a space before a piece only once something has
 * already been written.
 */
#include "spotify/whitespace.hpp"

#include "common/text.hpp"

namespace vaskel::spotify {

std::string normalize_whitespace(std::string_view text) {
  std::string normalized;
  normalized.reserve(text.size());
  for (const std::string_view piece : split_at_white_space(text)) {
    if (!normalized.empty()) normalized += ' ';
    normalized += piece;
  }
  return normalized;
}

}  // namespace vaskel::spotify
