// The texts of an ID3v2 text field, in whichever of its encodings a frame
// names, as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vaskel::platform::detail {

// `bytes` in the frame's `encoding` (0 ISO-8859-1, 1 UTF-16 with a
// byte-order mark, 2 UTF-16BE, 3 UTF-8), split at its terminators: one
// text per piece, a terminator at the very end ending the last. A UTF-16
// piece without a mark takes the byte order of the first piece's mark, or
// without one is read little-endian, as Windows programs write it; an
// unpaired surrogate becomes U+FFFD. An unknown encoding gives no texts.
std::vector<std::string> id3v2_texts(std::uint8_t encoding, std::string_view bytes);

}  // namespace vaskel::platform::detail
