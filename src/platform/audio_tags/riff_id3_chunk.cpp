/*
 * Checks the 12-byte form header, then steps from chunk to chunk until one has an ID3 name, and
 * returns where its data begins. The form decides both the expected names and the byte order of
 * the sizes.
 */
#include "platform/audio_tags/riff_id3_chunk.hpp"

#include <string>
#include <string_view>

#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform::detail {

namespace {

constexpr std::int64_t kChunkHeaderSize = 8;

bool is_chunk_name(std::string_view name) {
  for (const char c : name) {
    // Bytes from 0x80 up fail whether char is signed (below 0x20) or unsigned (above 0x7E).
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool has_form(std::string_view header, RiffForm form) {
  const std::string_view kind = header.substr(8, 4);
  switch (form) {
    case RiffForm::Wave: return header.starts_with("RIFF") && kind == "WAVE";
    case RiffForm::Aiff: return header.starts_with("FORM") && (kind == "AIFF" || kind == "AIFC");
  }
  return false;
}

}  // namespace

std::optional<std::int64_t> riff_id3_chunk(BoundedFile& file, RiffForm form) {
  const auto header = file.read(0, 12);
  if (!header || header->size() != 12 || !has_form(*header, form)) return std::nullopt;
  const bool big_endian = form == RiffForm::Aiff;
  for (std::int64_t at = 12; at + kChunkHeaderSize <= file.length();) {
    const auto chunk = file.read(at, kChunkHeaderSize);
    if (!chunk || chunk->size() != kChunkHeaderSize) break;
    const std::string_view name = std::string_view(*chunk).substr(0, 4);
    // Four bytes always fit in 64 signed bits, so the size is never negative and each step moves
    // forward by at least the header.
    const auto size = static_cast<std::int64_t>(big_endian ? big_endian_at(*chunk, 4, 4) : little_endian_at(*chunk, 4, 4));
    const std::int64_t data = at + kChunkHeaderSize;
    if (!is_chunk_name(name) || size > file.length() - data) break;
    if (name == "ID3 " || name == "id3 ") return data;
    at = data + size;
    // A chunk of odd size is followed by a pad byte, which some writers
    // leave out: it is skipped only when it is there.
    if (size % 2 != 0) {
      // A chunk at 12 of size 5 ends at 25: a zero there puts the next header at 26, anything else
      // at 25. A zero cannot begin a chunk name, which must be printable.
      const auto pad = file.read(at, 1);
      if (!pad) break;
      if (*pad == std::string(1, '\0')) ++at;
    }
  }
  return std::nullopt;
}

}  // namespace vaskel::platform::detail
