/*
 * Reads a Vorbis comment in one forward pass: the vendor text is passed over, then each
 * length-prefixed field is taken and its name compared with the key. The matches are returned only
 * if the field count could fit in the packet's length.
 */
#include "platform/audio_tags/vorbis_comment.hpp"

#include "common/text.hpp"
#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform::detail {

namespace {

constexpr std::size_t kCountSize = 4;

std::optional<std::uint32_t> take_count(CommentBytes& bytes) {
  const auto count = bytes.take(kCountSize);
  if (!count) return std::nullopt;
  return static_cast<std::uint32_t>(little_endian_at(*count, 0, kCountSize));
}

}  // namespace

std::vector<std::string> vorbis_comment_texts(CommentBytes& bytes, std::string_view key) {
  const auto vendor = take_count(bytes);
  if (!vendor || !bytes.pass(*vendor)) return {};
  const auto fields = take_count(bytes);
  if (!fields) return {};
  std::vector<std::string> texts;
  for (std::uint32_t field = 0; field < *fields; ++field) {
    const auto length = take_count(bytes);
    if (!length) break;
    if (*length > kItemBytesAtMost) {
      if (!bytes.pass(*length)) break;
      // An oversized field is left out even if its name matches, and reading goes on behind it.
      continue;
    }
    const auto text = bytes.take(*length);
    if (!text) break;
    const std::size_t separator = text->find('=');
    // The first '=' splits the field, so "a=b=c" has the value "b=c"; a field without one is
    // ignored.
    if (separator != std::string::npos && equals_ascii_case_insensitive(text->substr(0, separator), key)) {
      texts.push_back(text->substr(separator + 1));
    }
  }
  // Each field takes its length's 4 bytes at least, after the vendor's
  // length and the count.
  const auto length = bytes.length();
  // A length of 28 allows at most (28 - 8) / 4 = 5 fields. The test against 8 comes first so that
  // the subtraction cannot wrap.
  if (!length || *length < 2 * kCountSize || *fields > (*length - 2 * kCountSize) / kCountSize) return {};
  return texts;
}

}  // namespace vaskel::platform::detail
