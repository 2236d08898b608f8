// The records of a ZIP archive as the backup writer lays them out (PKWARE
// application note): an entry's local header, its central-directory
// record, and the end records, each appended to a byte buffer. Every entry
// is dated 1980-01-01 00:00:00, marked as made on Unix, attributed as a
// regular file of mode 0666, and its name flagged as UTF-8 when it holds a
// byte past ASCII. The ZIP64 fields appear only where a value does not fit
// its classic field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vaskel::backup::detail {

inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kDeflated = 8;
// The longest name a header's 16-bit length can give.
inline constexpr std::size_t kLongestEntryName = 0xFFFF;

struct ZipEntry {
  std::string_view name;
  std::uint16_t method = kStored;
  // The local header's sizes in their ZIP64 field: decided before the bytes
  // are written, from the size the file had then.
  bool large_file = false;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_offset = 0;  // where its local header begins
};

// Whether a file of `size` bytes needs the local header's ZIP64 form.
inline bool needs_large_file_form(std::uint64_t size) { return size > 0xFFFFFFFFu; }

// The local header of `entry`, its sizes and CRC as given: written with
// zeros before the bytes, and again, of the same length, after them.
void append_local_header(std::string& out, const ZipEntry& entry);
std::size_t local_header_size(const ZipEntry& entry);

void append_central_record(std::string& out, const ZipEntry& entry);

// The ZIP64 end record and its locator when the entries or the
// directory's place or size do not fit the classic end record, then that
// record.
void append_end_records(std::string& out, std::uint64_t entries, std::uint64_t directory_offset,
                        std::uint64_t directory_size);

}  // namespace vaskel::backup::detail
