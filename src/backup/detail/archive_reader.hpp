// A ZIP archive opened for reading from a descriptor of ours, so that a
// failure to open the file (an operating-system error) is told apart from
// a file that is no archive (libzip's error). Reads the central directory
// on opening and an entry only when asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "platform/unique_fd.hpp"

struct zip;
struct zip_file;

namespace vaskel::backup::detail {

// One entry's decompressed bytes, read in order; closed when dropped. The
// checksum is checked as the end is reached.
class ArchiveEntryReader {
 public:
  explicit ArchiveEntryReader(zip_file* file) : file_(file) {}
  ~ArchiveEntryReader();
  ArchiveEntryReader(ArchiveEntryReader&& other) noexcept;
  ArchiveEntryReader& operator=(ArchiveEntryReader&&) = delete;
  ArchiveEntryReader(const ArchiveEntryReader&) = delete;

  // Up to buffer.size() bytes, 0 at the end. Error: libzip's text.
  Result<std::size_t> read(std::span<std::byte> buffer);

 private:
  zip_file* file_;
};

// What the central directory says of one entry.
struct ArchiveEntryInfo {
  // UTF-8: as stored when the entry is marked as UTF-8 or its bytes are
  // valid UTF-8, else read as code page 437. A name holding a NUL is seen
  // up to it (libzip gives names as C strings).
  std::string name;
  std::optional<std::uint64_t> size;  // uncompressed, as recorded
  // The Unix file type and permission bits, for an entry made on Unix
  // that records them; none otherwise.
  std::optional<std::uint32_t> unix_mode;
  bool operator==(const ArchiveEntryInfo&) const = default;
};

class ArchiveReader {
 public:
  // Reads the archive's central directory from `fd`, which it owns from
  // then on. Error: libzip's text, e.g. "Not a zip archive".
  static Result<ArchiveReader> open(platform::UniqueFd fd);
  ~ArchiveReader();
  ArchiveReader(ArchiveReader&& other) noexcept;
  ArchiveReader& operator=(ArchiveReader&&) = delete;
  ArchiveReader(const ArchiveReader&) = delete;

  // The index of the entry named exactly `name` (bytes as stored, letter
  // case significant), or none.
  std::optional<std::uint64_t> locate(std::string_view name) const;
  // The uncompressed size the central directory records; none when unknown.
  std::optional<std::uint64_t> recorded_size(std::uint64_t index) const;
  // The number of entries of the central directory; indexes run below it.
  std::uint64_t entry_count() const;
  // Error: libzip's text.
  Result<ArchiveEntryInfo> entry_info(std::uint64_t index) const;
  // Error: libzip's text (an encrypted entry, an unknown compression).
  Result<ArchiveEntryReader> open_entry(std::uint64_t index) const;

 private:
  explicit ArchiveReader(zip* archive) : archive_(archive) {}
  zip* archive_;
};

}  // namespace vaskel::backup::detail
