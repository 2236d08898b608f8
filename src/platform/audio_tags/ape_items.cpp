/*
 * Finds an APEv2 footer at the end of a file, or just in front of a 128-byte ID3v1 tag, and walks
 * the items that lie before it. The footer tells where the items begin and how many there are;
 * each item's declared size leads to the next. Damage met on the way ends the walk, and the texts
 * gathered so far are still returned.
 */
#include "platform/audio_tags/ape_items.hpp"

#include <cstdint>
#include <optional>

#include "common/text.hpp"
#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform::detail {

namespace {

constexpr std::int64_t kFooterSize = 32;
constexpr std::int64_t kId3v1Size = 128;
constexpr std::size_t kKeyBytesAtMost = 255;

struct Footer {
  std::int64_t offset = 0;
  std::int64_t items = 0;  // where the items begin
  std::uint32_t count = 0;
};

std::optional<Footer> footer_at(BoundedFile& file, std::int64_t offset) {
  if (offset < 0) return std::nullopt;
  const auto bytes = file.read(offset, kFooterSize);
  if (!bytes || bytes->size() != kFooterSize || !bytes->starts_with("APETAGEX")) return std::nullopt;
  // The size counts the items and the footer, not a header before them.
  const auto size = static_cast<std::int64_t>(little_endian_at(*bytes, 12, 4));
  // A footer at 968 with size 132 puts the items at 968 + 32 - 132 = 868, 100 bytes ahead of it.
  const std::int64_t items = offset + kFooterSize - size;
  if (size < kFooterSize || items < 0) return std::nullopt;
  return Footer{offset, items, static_cast<std::uint32_t>(little_endian_at(*bytes, 16, 4))};
}

}  // namespace

std::vector<std::string> ape_texts(BoundedFile& file, std::string_view key) {
  auto footer = footer_at(file, file.length() - kFooterSize);
  if (!footer) footer = footer_at(file, file.length() - kId3v1Size - kFooterSize);
  if (!footer) return {};
  std::vector<std::string> texts;
  std::int64_t at = footer->items;
  // The stored count alone is not relied on: the items must also start before the footer.
  for (std::uint32_t item = 0; item < footer->count && at < footer->offset; ++item) {
    // The value's size and flags, then the key up to its NUL.
    const auto head = file.read(at, 8 + kKeyBytesAtMost + 1);
    if (!head) break;
    // The search starts behind the size and flags, whose own bytes may be zero.
    const std::size_t key_end = head->find('\0', 8);
    if (key_end == std::string::npos) break;
    const auto value_size = static_cast<std::int64_t>(little_endian_at(*head, 0, 4));
    // Bits 1 and 2 of the flags give the kind of value, 0 being text; flags of 2 give kind 1,
    // which is passed over.
    const bool is_text = ((little_endian_at(*head, 4, 4) >> 1) & 3) == 0;
    const std::int64_t value = at + static_cast<std::int64_t>(key_end) + 1;
    // Also stops when the key already ran past the footer, as the difference is then negative.
    if (value_size > footer->offset - value) break;
    if (is_text && equals_ascii_case_insensitive(std::string_view(*head).substr(8, key_end - 8), key) &&
        static_cast<std::uint64_t>(value_size) <= kItemBytesAtMost) {
      const auto bytes = file.read(value, static_cast<std::size_t>(value_size));
      if (!bytes) break;
      std::size_t begin = 0;
      for (std::size_t end; (end = bytes->find('\0', begin)) != std::string::npos; begin = end + 1) {
        texts.push_back(bytes->substr(begin, end - begin));
      }
      // What follows the last NUL is a value too, so an empty item yields one empty text.
      texts.push_back(bytes->substr(begin));
    }
    at = value + value_size;
  }
  return texts;
}

}  // namespace vaskel::platform::detail
