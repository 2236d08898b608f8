#include "platform/audio_tags/flac_comment.hpp"

#include "common/text.hpp"
#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform::detail {

namespace {

constexpr std::int64_t kBlockHeaderSize = 4;
constexpr int kStreamInfo = 0;
constexpr int kVorbisComment = 4;

// Where the first metadata block begins, after the marker.
std::optional<std::int64_t> first_block(BoundedFile& file, std::int64_t offset) {
  const auto bytes = file.read(offset, kJunkBytesAtMost + 4);
  if (!bytes) return std::nullopt;
  const std::size_t marker = bytes->find("fLaC");
  if (marker == std::string::npos) return std::nullopt;
  return offset + static_cast<std::int64_t>(marker) + 4;
}

// The values of the fields named `key` of a Vorbis comment (vendor text,
// field count, fields) that lies in [begin, end) of the file.
std::vector<std::string> vorbis_comment_texts(BoundedFile& file, std::int64_t begin, std::int64_t end,
                                              std::string_view key) {
  const auto count_at = [&](std::int64_t at) -> std::optional<std::uint32_t> {
    if (at + 4 > end) return std::nullopt;
    const auto bytes = file.read(at, 4);
    if (!bytes || bytes->size() != 4) return std::nullopt;
    return static_cast<std::uint32_t>(little_endian_at(*bytes, 0, 4));
  };
  const auto vendor = count_at(begin);
  if (!vendor) return {};
  std::int64_t at = begin + 4 + *vendor;
  const auto fields = count_at(at);
  if (!fields) return {};
  at += 4;
  std::vector<std::string> texts;
  for (std::uint32_t field = 0; field < *fields; ++field) {
    const auto length = count_at(at);
    if (!length || *length > end - at - 4) break;
    if (*length <= kItemBytesAtMost) {
      const auto bytes = file.read(at + 4, *length);
      if (!bytes || bytes->size() != *length) break;
      const std::size_t separator = bytes->find('=');
      if (separator != std::string::npos && equals_ascii_case_insensitive(bytes->substr(0, separator), key)) {
        texts.push_back(bytes->substr(separator + 1));
      }
    }
    at += 4 + *length;
  }
  return texts;
}

}  // namespace

std::optional<std::vector<std::string>> flac_comment_texts(BoundedFile& file, std::int64_t offset,
                                                           std::string_view key) {
  const auto first = first_block(file, offset);
  if (!first) return std::nullopt;
  for (std::int64_t at = *first;;) {
    const auto header = file.read(at, kBlockHeaderSize);
    if (!header || header->size() != kBlockHeaderSize) break;
    const int type = static_cast<unsigned char>(header->front()) & 0x7F;
    const bool last = static_cast<unsigned char>(header->front()) & 0x80;
    const auto length = static_cast<std::int64_t>(big_endian_at(*header, 1, 3));
    const std::int64_t body = at + kBlockHeaderSize;
    if (at == *first && type != kStreamInfo) return std::nullopt;
    if (type == kVorbisComment) return vorbis_comment_texts(file, body, body + length, key);
    if (last) break;
    at = body + length;
  }
  return std::vector<std::string>{};
}

}  // namespace vaskel::platform::detail
