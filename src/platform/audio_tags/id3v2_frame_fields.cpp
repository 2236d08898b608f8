#include "platform/audio_tags/id3v2_frame_fields.hpp"

#include <cstddef>
#include <span>

#include "platform/audio_tags/id3v2_frame_bytes.hpp"
#include "platform/audio_tags/tag_bytes.hpp"
#include "platform/zlib_inflate.hpp"

namespace vaskel::platform::detail {

namespace {

// The format flags and the bytes they add before the fields, in the order
// the bytes are stored.
namespace v23 {
constexpr std::uint8_t kCompressed = 0x80;  // 4 bytes: the inflated size
constexpr std::uint8_t kEncrypted = 0x40;   // 1 byte: the method
constexpr std::uint8_t kGrouped = 0x20;     // 1 byte: the group
}  // namespace v23
namespace v24 {
constexpr std::uint8_t kGrouped = 0x40;         // 1 byte: the group
constexpr std::uint8_t kCompressed = 0x08;      // the data length follows
constexpr std::uint8_t kEncrypted = 0x04;       // 1 byte: the method
constexpr std::uint8_t kUnsynchronised = 0x02;  // the data length's bytes never need it
constexpr std::uint8_t kDataLength = 0x01;      // 4 bytes: the fields' size
}  // namespace v24

std::optional<std::string> inflated(std::string_view stream) {
  std::string fields(kItemBytesAtMost, '\0');
  const auto* input = reinterpret_cast<const std::uint8_t*>(stream.data());
  auto* kept = reinterpret_cast<std::uint8_t*>(fields.data());
  const auto size = inflate_zlib(std::span(input, stream.size()), std::span(kept, fields.size()), kItemBytesAtMost);
  if (!size) return std::nullopt;
  fields.resize(*size);
  return fields;
}

}  // namespace

std::optional<std::string> id3v2_frame_fields(std::uint8_t version, bool tag_unsynchronised, std::uint8_t flags,
                                              std::string body) {
  std::size_t skipped = 0;
  bool compressed = false;
  if (version == 3) {
    if (flags & v23::kEncrypted) return std::nullopt;
    compressed = flags & v23::kCompressed;
    if (compressed) skipped += 4;
    if (flags & v23::kGrouped) skipped += 1;
  } else if (version == 4) {
    if (flags & v24::kEncrypted) return std::nullopt;
    if ((flags & v24::kUnsynchronised) || tag_unsynchronised) body = resynchronised(body);
    compressed = flags & v24::kCompressed;
    if (flags & v24::kGrouped) skipped += 1;
    // Compression requires the data length, which is taken as there
    // whichever of the two flags is set.
    if ((flags & v24::kDataLength) || compressed) skipped += 4;
  }
  if (body.size() <= skipped) return std::nullopt;
  if (!compressed) return body.substr(skipped);
  auto fields = inflated(std::string_view(body).substr(skipped));
  if (!fields || fields->empty()) return std::nullopt;
  return fields;
}

}  // namespace vaskel::platform::detail
