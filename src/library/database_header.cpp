/*
 * Decodes the WAL mode and the page size from the raw header bytes.
 */
#include "library/database_header.hpp"

#include <algorithm>
#include <string_view>

namespace vaskel::library {

namespace {

// The length is explicit because the magic ends in a zero byte, which must be compared too.
constexpr std::string_view kMagic{"SQLite format 3\0", 16};
constexpr std::size_t kReadVersion = 19;
constexpr unsigned char kWalVersion = 2;

}  // namespace

bool DatabaseHeader::wal() const {
  return std::equal(kMagic.begin(), kMagic.end(), bytes.begin()) && bytes[kReadVersion] == kWalVersion;
}

std::uint32_t DatabaseHeader::page_size() const {
  // Big-endian: bytes 16 and 0 give 4096.
  const std::uint32_t stored = static_cast<std::uint32_t>(bytes[16]) << 8 | bytes[17];
  return stored == 1 ? 65536 : stored;  // 1 stands for 65,536
}

}  // namespace vaskel::library
