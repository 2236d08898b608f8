/*
 * Turns the raw bytes of a text field into UTF-8 strings. The field is first cut into views at its
 * terminators, then each view is decoded by the encoding number, with UTF-8 pieces copied
 * unchanged. The views point into the caller's bytes, which must stay alive during the call, while
 * the returned strings own their text.
 */
#include "platform/audio_tags/id3v2_text.hpp"

#include "common/text.hpp"

namespace vaskel::platform::detail {

namespace {

std::string latin1_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  // A Latin-1 byte is its own code point. Without the cast, a signed char would turn 0xE9 into a
  // negative number and then a huge code point.
  for (const char byte : bytes) append_utf8(text, static_cast<unsigned char>(byte));
  return text;
}

constexpr char32_t kReplacement = 0xFFFD;

std::string utf16_text(std::string_view bytes, bool big_endian) {
  const auto unit_at = [&](std::size_t at) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return big_endian ? (first << 8) | second : (second << 8) | first;
  };
  std::string text;
  // A single byte left at the end is dropped, since a unit needs two.
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const char32_t unit = unit_at(at);
    if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < bytes.size()) {
      const char32_t next = unit_at(at + 2);
      if (next >= 0xDC00 && next < 0xE000) {
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        append_utf8(text, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        at += 2;
        continue;
      }
    }
    // A high surrogate without its low one is replaced alone; the unit after it is decoded on its
    // own in the next round.
    append_utf8(text, unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit);
  }
  return text;
}

enum class ByteOrder { None, Big, Little };

ByteOrder mark_of(std::string_view bytes) {
  if (bytes.starts_with("\xFE\xFF")) return ByteOrder::Big;
  if (bytes.starts_with("\xFF\xFE")) return ByteOrder::Little;
  return ByteOrder::None;
}

// A piece without a mark of its own has the byte order of the frame's
// first piece (writers give the description a mark and leave it out of the
// values), and without one there, little-endian.
std::string marked_utf16_text(std::string_view bytes, ByteOrder first) {
  const ByteOrder own = mark_of(bytes);
  if (own != ByteOrder::None) return utf16_text(bytes.substr(2), own == ByteOrder::Big);
  return utf16_text(bytes, first == ByteOrder::Big);
}

// The pieces between terminators: one NUL, or for UTF-16 two NULs at an
// even offset.
std::vector<std::string_view> pieces(std::string_view bytes, std::size_t unit) {
  std::vector<std::string_view> found;
  std::size_t begin = 0;
  // Whole-unit steps keep the little-endian bytes 41 00 00 01 together: their two middle zeros
  // belong to different characters and are no terminator.
  for (std::size_t at = 0; at + unit <= bytes.size(); at += unit) {
    if (bytes.substr(at, unit).find_first_not_of('\0') != std::string_view::npos) continue;
    found.push_back(bytes.substr(begin, at - begin));
    begin = at + unit;
  }
  // Two terminators in a row leave an empty piece between them, but nothing is added after a final
  // one.
  if (begin < bytes.size()) found.push_back(bytes.substr(begin));
  return found;
}

}  // namespace

std::vector<std::string> id3v2_texts(std::uint8_t encoding, std::string_view bytes) {
  if (encoding > 3) return {};
  const bool utf16 = encoding == 1 || encoding == 2;
  const std::vector<std::string_view> found = pieces(bytes, utf16 ? 2 : 1);
  const ByteOrder first = found.empty() ? ByteOrder::None : mark_of(found.front());
  std::vector<std::string> texts;
  for (const std::string_view piece : found) {
    switch (encoding) {
      case 0: texts.push_back(latin1_text(piece)); break;
      case 1: texts.push_back(marked_utf16_text(piece, first)); break;
      case 2: texts.push_back(utf16_text(piece, true)); break;
      default: texts.emplace_back(piece); break;
    }
  }
  return texts;
}

}  // namespace vaskel::platform::detail
