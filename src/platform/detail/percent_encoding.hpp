// Percent-encoding and -decoding of URL parts, with the encode sets of the
// WHATWG URL standard that the parser uses.
#pragma once

#include <string>
#include <string_view>

namespace vaskel::platform::detail {

enum class EncodeSet {
  kFragment,      // controls, non-ASCII, space " < > `
  kSpecialQuery,  // controls, non-ASCII, space " # < > '
  kPath,          // controls, non-ASCII, space " # < > ? ` { }
  kUserinfo,      // the path set and / : ; = @ [ \ ] ^ |
};

// Appends `text` (UTF-8) to `out`, every byte of the set written as %XX with
// upper-case hex digits; '%' itself is never encoded.
void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set);

// The bytes that `text` stands for: every '%' followed by two hex digits is
// that byte, any other '%' stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace vaskel::platform::detail
