/*
 * Validates, repairs, trims, splits and searches text held as UTF-8 bytes. Most of it rests on
 * sequence_length(), whose positive result is a sequence to use and whose negative result is the
 * number of bad bytes to step over. decode() does no checking and relies on that positive length.
 * Trimming and splitting return views into the caller's text, which must outlive them.
 */
#include "common/text.hpp"

#include <cstdint>
#include <cstring>

namespace vaskel {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or of
// the maximal subpart of an ill-formed one as a negative number (at least 1),
// following the byte ranges of Unicode's table of well-formed sequences.
int sequence_length(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  // Reads the first byte unchecked, so `bytes` must not be empty; each caller makes sure of that.
  const std::uint8_t lead = at(0);
  if (lead < 0x80) return 1;
  int need;
  // Four lead bytes narrow this range: E0 and F0 to refuse overlong forms, ED to refuse
  // surrogates, F4 to refuse code points above U+10FFFF. So E0 80 80 gives -1, as 80 is below A0.
  std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Continuation bytes without a lead, C0 and C1 (overlong only) and F5 upwards can't start a
    // sequence.
    return -1;
  }
  for (int i = 1; i < need; ++i) {
    // The text ends inside the sequence: a final E2 82 gives -2, both bytes forming one bad
    // subpart.
    if (static_cast<std::size_t>(i) >= bytes.size()) return -i;
    const std::uint8_t b = at(i);
    const bool in_range = i == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    if (!in_range) return -i;
  }
  return need;
}

// Decodes the code point of a well-formed sequence of `length` bytes.
char32_t decode(std::string_view bytes, int length) {
  const auto b = [&](int i) { return static_cast<char32_t>(static_cast<std::uint8_t>(bytes[i])); };
  switch (length) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

// Start of the last code point of `text`, or npos when its final bytes are
// not the end of a well-formed sequence.
std::size_t last_code_point_start(std::string_view text) {
  // A sequence has at most four bytes, so the search for its lead byte goes no further back.
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const std::size_t start = text.size() - back;
    const auto byte = static_cast<std::uint8_t>(text[start]);
    if ((byte & 0xC0) == 0x80) continue;
    const int length = sequence_length(text.substr(start));
    // The sequence must reach exactly to the end: in "A" followed by a stray 80, the lead found is
    // "A" with length 1, but two bytes back, so the answer is npos.
    return length == static_cast<int>(back) ? start : std::string_view::npos;
  }
  return std::string_view::npos;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    // Most texts are mostly ASCII: eight such bytes at a time.
    std::uint64_t word = 0;
    // The mask tests the top bit of all eight bytes at once, so byte order doesn't matter; memcpy
    // allows any alignment. A block with a non-ASCII byte advances by one sequence, then the fast
    // test is tried again.
    if (bytes.size() >= sizeof word && (std::memcpy(&word, bytes.data(), sizeof word), word & 0x8080808080808080ull) == 0) {
      bytes.remove_prefix(sizeof word);
      continue;
    }
    const int length = sequence_length(bytes);
    if (length < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(length));
  }
  return true;
}

// Each form puts the high bits in the lead byte and six bits in each byte after it: U+00E9 becomes
// C3 A9. The code point's validity is not checked, so surrogates must be kept out by the caller.
void append_utf8(std::string& text, char32_t code_point) {
  if (code_point < 0x80) {
    text += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    text += static_cast<char>(0xC0 | (code_point >> 6));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    text += static_cast<char>(0xE0 | (code_point >> 12));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code_point >> 18));
    text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const int length = sequence_length(bytes);
    if (length > 0) {
      out.append(bytes.substr(0, static_cast<std::size_t>(length)));
      bytes.remove_prefix(static_cast<std::size_t>(length));
    } else {
      out.append(kReplacementCharacter);
      // Skips the whole bad subpart for one replacement, and resumes at the byte that broke it: E2
      // 82 41 gives one replacement and then "A".
      bytes.remove_prefix(static_cast<std::size_t>(-length));
    }
  }
  return out;
}

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

bool is_white_space(char32_t c) {
  // The range ends at U+200A, so the zero width space U+200B does not count as white space.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const int length = sequence_length(text);
    // Ill-formed bytes count as content and end the trimming, here and at the other end.
    if (length < 0 || !is_white_space(decode(text, length))) break;
    text.remove_prefix(static_cast<std::size_t>(length));
  }
  while (!text.empty()) {
    const std::size_t start = last_code_point_start(text);
    if (start == std::string_view::npos) break;
    const std::string_view last = text.substr(start);
    // `last` is exactly one well-formed sequence, so its size is the length decode() needs.
    if (!is_white_space(decode(last, static_cast<int>(last.size())))) break;
    text.remove_suffix(last.size());
  }
  return text;
}

std::vector<std::string_view> split_at_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t piece_start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const int length = sequence_length(text.substr(at));
    const std::size_t step = static_cast<std::size_t>(length > 0 ? length : -length);
    if (length > 0 && is_white_space(decode(text.substr(at), length))) {
      // Adjacent white space makes no empty pieces: in "a  b" the second space finds `at` equal to
      // `piece_start`. Ill-formed bytes stay within their piece.
      if (at > piece_start) pieces.push_back(text.substr(piece_start, at - piece_start));
      piece_start = at + step;
    }
    at += step;
  }
  if (text.size() > piece_start) pieces.push_back(text.substr(piece_start));
  return pieces;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) {
    // Counts the bytes that aren't continuation bytes, one per code point in valid UTF-8; stray
    // continuation bytes add nothing.
    if ((static_cast<std::uint8_t>(byte) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of non-ASCII characters are all 0x80 or above, so they pass unchanged and valid UTF-8
    // stays valid.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool equals_ascii_case_insensitive(std::string_view name, std::string_view fixed) {
  if (name.size() != fixed.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char a = name[i], b = fixed[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::size_t last_place_of(std::string_view text, std::string_view part) {
  // An empty part is found at the very end; returning here also keeps front() below from reading
  // an empty view.
  if (part.empty()) return text.size();
  // Without this the unsigned subtraction for `end` would wrap around.
  if (part.size() > text.size()) return std::string_view::npos;
  // The places where `part` could begin are those before `end`.
  std::size_t end = text.size() - part.size() + 1;
  while (end > 0) {
    // Looks backwards for the part's first byte only. Any hit lies before `end`, which leaves room
    // for the full comparison.
    const void* first = ::memrchr(text.data(), static_cast<unsigned char>(part.front()), end);
    if (first == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(first) - text.data());
    if (std::memcmp(text.data() + at, part.data(), part.size()) == 0) return at;
    // Goes on strictly before the failed place. For "ab" in "abac", `end` starts at 3, the "a" at
    // 2 fails, and the next search finds 0.
    end = at;
  }
  return std::string_view::npos;
}

}  // namespace vaskel
