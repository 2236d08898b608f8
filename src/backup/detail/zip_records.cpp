/*
 * Lays ZIP headers out field by field with the low byte first, so the bytes do not depend on the
 * machine's byte order or on struct padding. The record writers are plain sequences of put16,
 * put32 and put64 calls, and the order of those calls is the format itself. No state is kept
 * between calls. A caller appends an entry's local header, later its central record with the final
 * sizes, CRC and offset, and the end records last, because they state where the directory lies and
 * how long it is.
 */
#include "backup/detail/zip_records.hpp"

#include <algorithm>

namespace vaskel::backup::detail {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralRecord = 0x02014b50;
constexpr std::uint32_t kEndRecord = 0x06054b50;
constexpr std::uint32_t kZip64EndRecord = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint16_t kZip64Field = 0x0001;
// Unix (3) in the high byte, the application note's version 6.3 in the low.
constexpr std::uint16_t kMadeBy = 0x033F;
constexpr std::uint16_t kNeedsZip64 = 45;
constexpr std::uint16_t kNeedsDeflate = 20;
constexpr std::uint16_t kNeedsStored = 10;
constexpr std::uint16_t kUtf8Name = 1 << 11;
constexpr std::uint16_t kDosTime = 0x0000;
constexpr std::uint16_t kDosDate = 0x0021;  // 1980-01-01
constexpr std::uint32_t kRegularFile0666 = 0100666u << 16;
constexpr std::uint32_t kNoFit32 = 0xFFFFFFFF;
constexpr std::uint16_t kNoFit16 = 0xFFFF;

void put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

// Low half first: kLocalHeader, 0x04034b50, comes out as the bytes 50 4B 03 04.
void put32(std::string& out, std::uint32_t value) {
  put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(value >> 16));
}

void put64(std::string& out, std::uint64_t value) {
  put32(out, static_cast<std::uint32_t>(value & 0xFFFFFFFF));
  put32(out, static_cast<std::uint32_t>(value >> 32));
}

std::uint16_t flags_of(std::string_view name) {
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
  return ascii ? 0 : kUtf8Name;
}

// The ZIP64 form outranks the method: a deflated entry with a ZIP64 field asks for 45, not 20.
std::uint16_t version_needed(const ZipEntry& entry, bool zip64) {
  if (zip64) return kNeedsZip64;
  return entry.method == kDeflated ? kNeedsDeflate : kNeedsStored;
}

// The classic field's value: the value, or the mark that the ZIP64 field
// holds it.
std::uint32_t classic(std::uint64_t value, bool in_zip64) {
  return in_zip64 ? kNoFit32 : static_cast<std::uint32_t>(value);
}

}  // namespace

// Must match append_local_header byte for byte. The fixed fields take 30 bytes; the ZIP64 field
// adds 2 for its tag, 2 for its length and 16 for two sizes. A name of 8 bytes gives 38, or 58 in
// the large form.
std::size_t local_header_size(const ZipEntry& entry) {
  return 30 + entry.name.size() + (entry.large_file ? 20 : 0);
}

void append_local_header(std::string& out, const ZipEntry& entry) {
  put32(out, kLocalHeader);
  put16(out, version_needed(entry, entry.large_file));
  put16(out, flags_of(entry.name));
  put16(out, entry.method);
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, entry.crc);
  // The flag decides here, not the sizes: a small file in the large form still gets the marks,
  // which keeps the header's length the same when it is written again. Without the flag both sizes
  // must fit 32 bits.
  put32(out, classic(entry.compressed_size, entry.large_file));
  put32(out, classic(entry.uncompressed_size, entry.large_file));
  // The length is cut to 16 bits unchecked, so a name must not exceed kLongestEntryName.
  put16(out, static_cast<std::uint16_t>(entry.name.size()));
  put16(out, entry.large_file ? 20 : 0);
  out += entry.name;
  if (entry.large_file) {
    put16(out, kZip64Field);
    put16(out, 16);
    // Uncompressed before compressed, the reverse of the classic fields above.
    put64(out, entry.uncompressed_size);
    put64(out, entry.compressed_size);
  }
}

void append_central_record(std::string& out, const ZipEntry& entry) {
  // The ZIP64 field holds, in this order, what does not fit.
  const bool big_uncompressed = needs_large_file_form(entry.uncompressed_size);
  const bool big_compressed = needs_large_file_form(entry.compressed_size);
  // An offset equal to the mark 0xFFFFFFFF goes to the ZIP64 field too, or it would be read as the
  // mark.
  const bool far_offset = entry.local_offset >= kNoFit32;
  // Eight bytes for each value moved out. A file of 5 GiB deflated to 3 GiB near the archive's
  // start moves one value: 8 bytes here, and an extra length of 12 with tag and length.
  const std::uint16_t zip64_bytes = static_cast<std::uint16_t>(8 * (big_uncompressed + big_compressed + far_offset));
  put32(out, kCentralRecord);
  put16(out, kMadeBy);
  put16(out, version_needed(entry, zip64_bytes > 0));
  put16(out, flags_of(entry.name));
  put16(out, entry.method);
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, entry.crc);
  put32(out, classic(entry.compressed_size, big_compressed));
  put32(out, classic(entry.uncompressed_size, big_uncompressed));
  put16(out, static_cast<std::uint16_t>(entry.name.size()));
  put16(out, zip64_bytes > 0 ? static_cast<std::uint16_t>(4 + zip64_bytes) : 0);
  put16(out, 0);  // comment
  put16(out, 0);  // disk
  put16(out, 0);  // internal attributes
  put32(out, kRegularFile0666);
  put32(out, classic(entry.local_offset, far_offset));
  out += entry.name;
  if (zip64_bytes == 0) return;
  put16(out, kZip64Field);
  put16(out, zip64_bytes);
  if (big_uncompressed) put64(out, entry.uncompressed_size);
  if (big_compressed) put64(out, entry.compressed_size);
  if (far_offset) put64(out, entry.local_offset);
}

void append_end_records(std::string& out, std::uint64_t entries, std::uint64_t directory_offset,
                        std::uint64_t directory_size) {
  // One value at its limit is enough: 65534 entries stay classic, 65535 bring the ZIP64 records.
  const bool zip64 = entries >= kNoFit16 || directory_offset >= kNoFit32 || directory_size >= kNoFit32;
  if (zip64) {
    // The ZIP64 end record is taken to start where the directory ends, so nothing may be written
    // between them.
    const std::uint64_t record_offset = directory_offset + directory_size;
    put32(out, kZip64EndRecord);
    // Two 16-bit fields, two of 32 bits and four of 64: 4 + 8 + 32.
    put64(out, 44);  // the record's size after this field
    put16(out, kMadeBy);
    put16(out, kNeedsZip64);
    put32(out, 0);  // this disk
    put32(out, 0);  // the directory's disk
    put64(out, entries);
    put64(out, entries);
    put64(out, directory_size);
    put64(out, directory_offset);
    put32(out, kZip64Locator);
    put32(out, 0);  // the end record's disk
    put64(out, record_offset);
    put32(out, 1);  // disks
  }
  put32(out, kEndRecord);
  put16(out, 0);
  put16(out, 0);
  // In the ZIP64 case the count, size and offset are all marked, even those that would fit.
  const std::uint16_t count = zip64 ? kNoFit16 : static_cast<std::uint16_t>(entries);
  put16(out, count);
  put16(out, count);
  put32(out, zip64 ? kNoFit32 : static_cast<std::uint32_t>(directory_size));
  put32(out, zip64 ? kNoFit32 : static_cast<std::uint32_t>(directory_offset));
  put16(out, 0);  // comment
}

}  // namespace vaskel::backup::detail
