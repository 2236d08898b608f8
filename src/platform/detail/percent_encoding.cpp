/*
 * Encodes and decodes byte by byte through small lookup helpers, holding no state between calls.
 */
#include "platform/detail/percent_encoding.hpp"

#include <optional>

namespace vaskel::platform::detail {

namespace {

bool in_set(unsigned char byte, EncodeSet set) {
  // Shared by all sets, so the switch adds only what differs. '%' is in none of them, which keeps
  // escapes already in the text from being encoded twice.
  if (byte <= 0x20 || byte >= 0x7F || byte == '"' || byte == '<' || byte == '>') return true;
  switch (set) {
    case EncodeSet::kFragment:
      return byte == '`';
    case EncodeSet::kSpecialQuery:
      return byte == '#' || byte == '\'';
    case EncodeSet::kPath:
      return byte == '#' || byte == '?' || byte == '`' || byte == '{' || byte == '}';
    case EncodeSet::kUserinfo:
      return in_set(byte, EncodeSet::kPath) || byte == '/' || byte == ':' || byte == ';' ||
             byte == '=' || byte == '@' || (byte >= '[' && byte <= '^') || byte == '|';
  }
  return true;
}

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

}  // namespace

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // A plain char may be negative from 0x80 up, which would break both the range test and the
    // table index.
    const auto byte = static_cast<unsigned char>(c);
    if (in_set(byte, set)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text. "%41" gives 4 * 16 + 1 = 65, 'A'; "%4" and "%4G" stay
    // as written. Output is not decoded again: "%2541" becomes "%41".
    const bool escape = text[i] == '%' && i + 2 < text.size();
    const auto high = escape ? hex_value(text[i + 1]) : std::nullopt;
    const auto low = escape ? hex_value(text[i + 2]) : std::nullopt;
    if (high && low) {
      out += static_cast<char>(*high * 16 + *low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace vaskel::platform::detail
