// The text items of the APEv2 tag that ends a file, or that an ID3v1 tag
// follows: read item by item from its footer on, an item too large to be a
// text the product keeps passed over unread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_tags/bounded_file.hpp"

namespace vaskel::platform::detail {

// The values of the text items whose key equals `key` ignoring ASCII case,
// items and values (a text item holds one or more, NUL-separated) in stored
// order.
std::vector<std::string> ape_texts(BoundedFile& file, std::string_view key);

}  // namespace vaskel::platform::detail
