// Names, artists and titles read from the page as one line of single spaces,
// whatever white space the page rendered around and inside them.
#pragma once

#include <string>
#include <string_view>

namespace vaskel::spotify {

// Every run of White_Space code points becomes one U+0020; none is left at
// either end, and a text of white space only becomes empty.
std::string normalize_whitespace(std::string_view text);

}  // namespace vaskel::spotify
