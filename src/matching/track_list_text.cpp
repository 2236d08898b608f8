/*
 * Loads a small text file and cuts it into numbered lines. The bytes are read whole under a size
 * bound, then the leading mark picks the decoder: UTF-16 is converted to UTF-8, anything else must
 * already be valid UTF-8. Cutting into lines is a separate step that works on the decoded text, so
 * it never meets a byte-order mark that was stripped or a UTF-16 unit.
 */
#include "matching/track_list_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/fill.hpp"
#include "common/os_error.hpp"
#include "common/text.hpp"
#include "matching/detail/code_points.hpp"
#include "platform/unique_fd.hpp"

namespace vaskel::matching {

namespace {

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Joins surrogate pairs and refuses an unpaired half, whichever half it is, rather than replacing
// it.
Result<std::string> utf16_text(std::u16string_view units) {
  std::string text;
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    char32_t code_point = unit;
    if (is_high_surrogate(unit)) {
      if (i + 1 >= units.size() || !is_low_surrogate(units[i + 1])) {
        return fail("The UTF-16 TXT file is invalid: invalid utf-16: lone surrogate found");
      }
      // The high half gives the upper ten bits, the low half the lower ten: D83C DFB5 gives
      // 0x10000 + 0xF000 + 0x3B5 = 0x1F3B5. The increment consumes the low half, so the loop does
      // not meet it again as a lone one.
      code_point = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                   (static_cast<char32_t>(units[++i]) - 0xDC00);
    } else if (is_low_surrogate(unit)) {
      return fail("The UTF-16 TXT file is invalid: invalid utf-16: lone surrogate found");
    }
    detail::append_utf8(text, code_point);
  }
  return text;
}

// An odd last byte would be dropped silently by the halving, which is why the reader checks the
// length first.
std::u16string decode_utf16(std::string_view bytes, bool low_byte_first) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(low_byte_first ? first | (second << 8) : (first << 8) | second);
  }
  return units;
}

Error read_failure(int code) { return fail(fill_in("Cannot read the TXT file: {}", os_error_text(code))); }

// The bytes of a regular file of at most kMaxTrackListBytes. O_NONBLOCK
// makes the open of a named pipe return at once; what was opened is then
// looked at through its own descriptor, so nothing swapped in between the
// look and the read is read.
Result<std::string> read_list_bytes(const std::filesystem::path& path) {
  // A NUL would cut the path short in the system call.
  if (path.native().find('\0') != std::string::npos) return read_failure(EINVAL);
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) return read_failure(errno);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return read_failure(errno);
  // Opening a folder read-only succeeds, so its error has to be made here, ahead of the broader
  // test for a regular file.
  if (S_ISDIR(status.st_mode)) return read_failure(EISDIR);
  if (!S_ISREG(status.st_mode)) return fail(std::string(kTrackListNotRegularMessage));
  if (static_cast<std::uint64_t>(status.st_size) > kMaxTrackListBytes) {
    return fail(std::string(kTrackListTooLargeMessage));
  }
  // The file may grow after the look: one byte beyond the bound tells.
  std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    // An unchanged file leaves the spare byte free and never gets here. A full buffer means the
    // file grew: it doubles up to one byte over the bound, and filling that last byte is the proof
    // of too large a file.
    if (filled == bytes.size()) {
      if (bytes.size() > kMaxTrackListBytes) return fail(std::string(kTrackListTooLargeMessage));
      bytes.resize(std::min<std::size_t>(2 * bytes.size(), kMaxTrackListBytes + 1));
    }
    const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      // A signal interrupted the read before any byte came, so it is simply tried again.
      if (errno == EINTR) continue;
      return read_failure(errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

std::u16string decode_utf16_le(std::string_view bytes) { return decode_utf16(bytes, true); }
std::u16string decode_utf16_be(std::string_view bytes) { return decode_utf16(bytes, false); }

Result<std::string> read_track_list_text(const std::filesystem::path& path) {
  auto read = read_list_bytes(path);
  if (!read) return std::move(read).error();
  std::string_view bytes = *read;
  const bool little_endian = bytes.starts_with(kUtf16LeMark);
  if (little_endian || bytes.starts_with(kUtf16BeMark)) {
    // The mark is two bytes long, so the parity of the whole file is that of its text.
    if (bytes.size() % 2 != 0) return fail("The UTF-16 TXT file has an incomplete final character.");
    bytes.remove_prefix(2);
    return utf16_text(little_endian ? decode_utf16_le(bytes) : decode_utf16_be(bytes));
  }
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  if (!is_valid_utf8(bytes)) return fail("The TXT file must use UTF-8 or UTF-16 encoding.");
  return std::string(bytes);
}

std::vector<NumberedLine> numbered_track_lines(std::string_view text) {
  std::vector<NumberedLine> lines;
  std::uint64_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final LF the rest is taken whole; npos + 1 would wrap to 0, remove nothing and
    // loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    ++number;
    const std::string_view trimmed = trim_white_space(line);
    if (!trimmed.empty()) lines.push_back({number, std::string(trimmed)});
  }
  return lines;
}

}  // namespace vaskel::matching
