// What the tag readers share: how large an item they read at most, how far
// they look for a start, and the integers of the formats' headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vaskel::platform::detail {

// The largest item a tag reader reads (a text frame, a comment field, a
// freeform atom): far beyond any identifier or text the product keeps, so
// that a picture or other large value stored as an item is skipped unread.
inline constexpr std::size_t kItemBytesAtMost = std::size_t{64} << 10;

// How many bytes that are neither tag nor audio a reader passes over where
// a file's tag or stream should begin.
inline constexpr std::size_t kJunkBytesAtMost = 1024;

// The unsigned integer of the `count` bytes at `at` (at most 8), most
// significant first. The caller has checked that they are there.
inline std::uint64_t big_endian_at(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Least significant first.
inline std::uint64_t little_endian_at(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i > 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
  return value;
}

}  // namespace vaskel::platform::detail
