#include "platform/audio_tags/mpeg_stream.hpp"

#include <array>
#include <string>
#include <string_view>

#include "platform/audio_tags/tag_bytes.hpp"

namespace vaskel::platform::detail {

namespace {

constexpr std::size_t kFrameHeaderSize = 4;
constexpr std::int64_t kChunkSize = 4096;

// Eleven set bits, then anything but a second 0xFF.
bool is_frame_sync(unsigned char first, unsigned char second) {
  return first == 0xFF && second != 0xFF && (second & 0xE0) == 0xE0;
}

// The length of the frame whose header is `header`, or none when the
// header names no version, layer, bit rate or sample rate.
std::optional<std::int64_t> frame_length(std::string_view header) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(header[at])); };
  if (!is_frame_sync(static_cast<unsigned char>(byte(0)), static_cast<unsigned char>(byte(1)))) return std::nullopt;
  // Version bits 0 (2.5), 2 (2) and 3 (1); layer bits 1 (III), 2 (II) and 3 (I).
  const unsigned version_bits = (byte(1) >> 3) & 3;
  const unsigned layer_bits = (byte(1) >> 1) & 3;
  if (version_bits == 1 || layer_bits == 0) return std::nullopt;
  const std::size_t version = version_bits == 3 ? 0 : version_bits == 2 ? 1 : 2;  // 1, 2, 2.5
  const std::size_t layer = 3 - layer_bits;                                        // I, II, III
  // In kbit/s, by MPEG 1 or later, layer and bit-rate index.
  static constexpr std::array<std::array<std::array<int, 16>, 3>, 2> kBitRates = {{
      {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}},
      {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}},
  }};
  static constexpr std::array<std::array<int, 4>, 3> kSampleRates = {{
      {44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}}};
  // By layer, for MPEG 1 and for the later versions.
  static constexpr std::array<std::array<int, 2>, 3> kSamplesPerFrame = {{{384, 384}, {1152, 1152}, {1152, 576}}};
  const std::size_t later = version == 0 ? 0 : 1;
  const int bit_rate = kBitRates[later][layer][(byte(2) >> 4) & 0x0F];
  const int sample_rate = kSampleRates[version][(byte(2) >> 2) & 3];
  if (bit_rate == 0 || sample_rate == 0) return std::nullopt;
  const bool padded = byte(2) & 0x02;
  const int padding = padded ? (layer == 0 ? 4 : 1) : 0;
  return std::int64_t{kSamplesPerFrame[layer][later]} * bit_rate * 125 / sample_rate + padding;
}

}  // namespace

bool is_mpeg_frame_at(BoundedFile& file, std::int64_t offset) {
  const auto header = file.read(offset, kFrameHeaderSize);
  if (!header || header->size() != kFrameHeaderSize) return false;
  const auto length = frame_length(*header);
  if (!length) return false;
  const auto next = file.read(offset + *length, kFrameHeaderSize);
  if (!next || next->size() != kFrameHeaderSize) return false;
  // Sync, version, layer and sample rate.
  constexpr std::uint64_t kSameStream = 0xFFFE0C00;
  return (big_endian_at(*header, 0, 4) & kSameStream) == (big_endian_at(*next, 0, 4) & kSameStream);
}

std::optional<Id3v2Tag> leading_id3v2_tag(BoundedFile& file) {
  // Where nearly every file has it, or has no tag.
  if (auto tag = id3v2_tag_at(file, 0)) return tag;
  if (is_mpeg_frame_at(file, 0)) return std::nullopt;
  for (std::int64_t chunk_at = 0; chunk_at <= kMpegJunkBytesAtMost;) {
    const auto chunk = file.read(chunk_at, kChunkSize);
    if (!chunk || chunk->empty()) return std::nullopt;
    // Each chunk but the file's last overlaps the next by two bytes, so
    // that "ID3" is seen whole.
    const bool last = chunk->size() < static_cast<std::size_t>(kChunkSize);
    const std::size_t places = last ? chunk->size() : chunk->size() - 2;
    for (std::size_t i = 0; i < places; ++i) {
      const std::int64_t at = chunk_at + static_cast<std::int64_t>(i);
      if (at > kMpegJunkBytesAtMost) return std::nullopt;
      const auto c = static_cast<unsigned char>((*chunk)[i]);
      if (c == 'I' && chunk->compare(i, 3, "ID3") == 0) {
        if (auto tag = id3v2_tag_at(file, at)) return tag;
      } else if (i + 1 < chunk->size() && is_frame_sync(c, static_cast<unsigned char>((*chunk)[i + 1])) &&
                 is_mpeg_frame_at(file, at)) {
        return std::nullopt;
      }
    }
    if (last) return std::nullopt;
    chunk_at += static_cast<std::int64_t>(places);
  }
  return std::nullopt;
}

}  // namespace vaskel::platform::detail
