#include "library/hot_cues.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>

#include "platform/zlib_inflate.hpp"

namespace vaskel::library {

namespace {

constexpr std::size_t kHeaderSize = 4;  // not read
constexpr std::size_t kCountSize = 8;
constexpr std::size_t kLabelLengthSize = 1;
constexpr std::size_t kPositionSize = 8;
constexpr std::size_t kColourSize = 4;
constexpr std::size_t kMaxLabelLength = 255;
// No accepted block needs more inflated bytes than these: the count and 32
// records with the longest labels.
constexpr std::size_t kBytesThatMatter =
    kCountSize +
    kMaxCueRecords * (kLabelLengthSize + kMaxLabelLength + kPositionSize + kColourSize);
static_assert(kMaxInflatedQuickCues >= kBytesThatMatter);

std::uint64_t big_endian(const std::uint8_t* bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) value = (value << CHAR_BIT) | bytes[i];
  return value;
}

bool is_set_position(double position) { return std::isfinite(position) && !(position < 0); }

}  // namespace

std::uint64_t count_hot_cues(std::optional<std::span<const std::uint8_t>> quick_cues) {
  if (!quick_cues || quick_cues->size() < kHeaderSize) return 0;
  const std::span<const std::uint8_t> stream = quick_cues->subspan(kHeaderSize);
  // A BLOB never exceeds SQLite's length limit of 2^31 - 1 bytes, so one
  // zlib input count holds it.
  std::array<std::uint8_t, kBytesThatMatter> data;
  const auto inflated = platform::inflate_zlib(stream, data, kMaxInflatedQuickCues);
  if (!inflated || *inflated < kCountSize) return 0;
  // Only the kept bytes are known; past them no record of an accepted
  // count can reach, so they stand for the whole inflated length.
  const std::size_t size = *inflated;

  const std::uint64_t records = big_endian(data.data());
  if (records == 0 || records > kMaxCueRecords) return 0;
  std::uint64_t set = 0;
  std::size_t offset = kCountSize;
  for (std::uint64_t record = 0; record < records; ++record) {
    if (offset >= size) return 0;
    const std::size_t label_length = data[offset];
    const std::size_t record_size = kLabelLengthSize + label_length + kPositionSize + kColourSize;
    if (record_size > size - offset) return 0;
    const double position =
        std::bit_cast<double>(big_endian(data.data() + offset + kLabelLengthSize + label_length));
    if (is_set_position(position)) ++set;
    offset += record_size;
  }
  return set;
}

}  // namespace vaskel::library
