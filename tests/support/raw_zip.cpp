/*
 * Writes ZIP archives field by field, so that a test can state sizes and modes of its choice, and
 * reads back what an archive's central directory says. The writer sends each entry's local header
 * and data to the output while it collects the central headers in a second string, which follows
 * the last entry and comes before the end record. The reader goes the other way: from the end
 * record, through the ZIP64 record if one is needed, to the directory, and from there to each
 * local header.
 */
#include "support/raw_zip.hpp"

#include <zlib.h>

#include <fstream>
#include <stdexcept>


namespace vaskel::testing {

namespace {

void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, which keeps all four bytes little-endian.
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

std::string raw_deflate(const std::string& data) {
  z_stream stream{};
  // Negative window bits: raw deflate, as ZIP stores it.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound gives room enough for the whole stream in a single Z_FINISH call, so any status
  // but Z_STREAM_END is an error.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // Frees zlib's state before the status is checked, so that the throw does not leak it.
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

std::uint64_t get(const std::string& bytes, std::size_t at, int width) {
  // Callers pass offsets taken from the archive itself, so a read past the end must throw here.
  // The loop goes from the last byte down: 50 4B 05 06 gives 0x06054b50.
  if (at + static_cast<std::size_t>(width) > bytes.size()) throw std::runtime_error("archive cut short");
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

void write_raw_zip(const std::filesystem::path& path, const std::vector<RawZipEntry>& entries) {
  std::string out;
  std::string directory;
  for (const RawZipEntry& entry : entries) {
    const std::string stored = entry.deflate ? raw_deflate(entry.data) : entry.data;
    // Taken over the data before compression, as ZIP defines it, and not affected by a claimed
    // size.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
    // A claimed size goes into both headers, while the compressed size stays that of the bytes
    // really stored.
    const std::uint32_t size = entry.claimed_uncompressed_size.value_or(static_cast<std::uint32_t>(entry.data.size()));
    // Must be read before the local header is appended, because the central header has to point at
    // that header's first byte.
    const auto offset = static_cast<std::uint32_t>(out.size());
    // Both headers list their common fields in the same order. The central one adds the maker's
    // version in front and the comment, disk, attribute and offset fields behind, which makes 46
    // bytes against 30 before the name.
    const auto header = [&](std::string& to, bool central) {
      put32(to, central ? 0x02014b50 : 0x04034b50);
      // Made by: version 2.0, on Unix (3) when a mode is recorded.
      if (central) put16(to, entry.unix_mode ? (3u << 8) | 20 : 20);
      put16(to, 20);               // needed to extract
      put16(to, 0);                // flags
      put16(to, entry.deflate ? 8 : 0);
      put16(to, 0);                // time
      put16(to, 0x21);             // date 1980-01-01
      put32(to, crc);
      put32(to, static_cast<std::uint32_t>(stored.size()));
      put32(to, size);
      put16(to, static_cast<std::uint32_t>(entry.name.size()));
      put16(to, 0);  // extra length
      if (central) {
        put16(to, 0);  // comment length
        put16(to, 0);  // disk
        put16(to, 0);  // internal attributes
        // Unix modes sit in the upper 16 bits: a symbolic link of mode 0120777 (0xA1FF) gives
        // 0xA1FF0000. Without a mode the field is 0.
        put32(to, entry.unix_mode.value_or(0) << 16);  // external attributes
        put32(to, offset);
      }
      to += entry.name;
    };
    header(out, false);
    out += stored;
    header(directory, true);
  }
  // The directory starts where the last entry's data ends. No ZIP64 records are written, so the
  // entry count must fit 16 bits and the offsets 32.
  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  // This disk and the disk the directory starts on, both 0 for an archive in one piece; then the
  // entries on this disk and in all.
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_offset);
  put16(out, 0);  // comment length
  std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

std::vector<CentralEntry> read_central_directory(const std::filesystem::path& path) {
  // Read piece by piece: the archives may be larger than memory wants.
  std::ifstream file(path, std::ios::binary);
  const auto read_at = [&](std::uint64_t offset, std::size_t length) {
    std::string piece(length, '\0');
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(piece.data(), static_cast<std::streamsize>(length));
    // A read that gets fewer bytes than asked sets the fail state, so a piece is either whole or
    // not returned.
    if (!file) throw std::runtime_error("archive cut short");
    return piece;
  };
  const std::uint64_t size = std::filesystem::file_size(path);
  // The end record has no comment in the archives read here; the ZIP64
  // locator, when there is one, lies right before it.
  if (size < 42) throw std::runtime_error("no end record");
  const std::string tail = read_at(size - 42, 42);
  const std::size_t end = 20;
  if (get(tail, end, 4) != 0x06054b50) throw std::runtime_error("no end record");
  std::uint64_t count = get(tail, end + 10, 2);
  std::uint64_t directory_size = get(tail, end + 12, 4);
  std::uint64_t offset = get(tail, end + 16, 4);
  // A field of all ones says that the real value is in the ZIP64 record. The locator gives that
  // record's offset at its byte 8, and all three values are then taken from there, even if just
  // one had overflowed.
  if (count == 0xFFFF || offset == 0xFFFFFFFF || directory_size == 0xFFFFFFFF) {
    if (get(tail, 0, 4) != 0x07064b50) throw std::runtime_error("no ZIP64 locator");
    const std::string record = read_at(get(tail, 8, 8), 56);
    count = get(record, 32, 8);
    directory_size = get(record, 40, 8);
    offset = get(record, 48, 8);
  }
  const std::string bytes = read_at(offset, directory_size);
  std::vector<CentralEntry> entries;
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (get(bytes, at, 4) != 0x02014b50) throw std::runtime_error("bad central header");
    CentralEntry entry;
    entry.flags = static_cast<std::uint16_t>(get(bytes, at + 8, 2));
    entry.method = static_cast<std::uint16_t>(get(bytes, at + 10, 2));
    entry.dos_time = static_cast<std::uint16_t>(get(bytes, at + 12, 2));
    entry.dos_date = static_cast<std::uint16_t>(get(bytes, at + 14, 2));
    entry.compressed_size = get(bytes, at + 20, 4);
    entry.uncompressed_size = get(bytes, at + 24, 4);
    const std::size_t name_length = get(bytes, at + 28, 2);
    const std::size_t extra_length = get(bytes, at + 30, 2);
    const std::size_t comment_length = get(bytes, at + 32, 2);
    std::uint64_t local = get(bytes, at + 42, 4);
    entry.name = bytes.substr(at + 46, name_length);
    // The ZIP64 field holds, in order, those of the three values whose
    // classic field is all ones.
    for (std::size_t extra = at + 46 + name_length; extra + 4 <= at + 46 + name_length + extra_length;) {
      const auto id = get(bytes, extra, 2);
      const std::size_t length = get(bytes, extra + 2, 2);
      if (id == 0x0001) {
        entry.zip64_extra = true;
        std::size_t field = extra + 4;
        // A value that fits its classic field is absent here, so the position moves on only past
        // those present: if the compressed size alone is all ones, it is the first 8 bytes.
        if (entry.uncompressed_size == 0xFFFFFFFF) entry.uncompressed_size = get(bytes, field, 8), field += 8;
        if (entry.compressed_size == 0xFFFFFFFF) entry.compressed_size = get(bytes, field, 8), field += 8;
        if (local == 0xFFFFFFFF) local = get(bytes, field, 8);
      }
      extra += 4 + length;
    }
    entry.local_offset = local;
    // The name is read again from the local header, with the length given there, so that a test
    // can compare it with the directory's.
    const std::string header = read_at(local, 30);
    entry.local_name = read_at(local + 30, get(header, 26, 2));
    entries.push_back(entry);
    // The next central header starts after the 46 fixed bytes and the three parts of variable
    // length.
    at += 46 + name_length + extra_length + comment_length;
  }
  return entries;
}

}  // namespace vaskel::testing
