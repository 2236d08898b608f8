// ZIP archives byte by byte, for tests: a writer of archives that no
// library would write (duplicate names, sizes that lie, odd compression),
// and a reader of the central directory that shows the fields an archive
// writer chose (method, DOS date and time, flags, large-file fields).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vaskel::testing {

struct RawZipEntry {
  std::string name;
  std::string data;            // uncompressed
  bool deflate = false;        // else stored
  // Sizes to claim instead of the true ones, in both headers.
  std::optional<std::uint32_t> claimed_uncompressed_size;
  // st_mode bits recorded as by a Unix zip tool (0120777 for a link, whose
  // data is then the link's target); none records no attributes.
  std::optional<std::uint32_t> unix_mode;
};

// Writes a classic (non-ZIP64) archive with the entries in order: local
// headers, data, central directory, end record.
void write_raw_zip(const std::filesystem::path& path, const std::vector<RawZipEntry>& entries);

struct CentralEntry {
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t dos_time = 0;
  std::uint16_t dos_date = 0;
  std::uint64_t compressed_size = 0;    // from the ZIP64 field when there is one
  std::uint64_t uncompressed_size = 0;  // likewise
  bool zip64_extra = false;             // carries a ZIP64 extended-information field
  std::uint64_t local_offset = 0;       // where its local header starts
  std::string local_name;               // the name in the entry's local header
};

// The entries of the central directory, in order. Follows the ZIP64 end
// records when present. Throws on an archive it cannot read.
std::vector<CentralEntry> read_central_directory(const std::filesystem::path& path);

}  // namespace vaskel::testing
