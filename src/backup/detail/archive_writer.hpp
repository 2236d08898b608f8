// Writes a backup archive into an open, empty file as its files come, one
// entry at a time: each payload file stored, then the manifest (deflated),
// then the central directory, which lists the manifest first and the
// payload in the order added, and the end records. Every entry is dated
// 1980-01-01 00:00:00. What the writer holds for the entries written is
// their central-directory records, about a hundred bytes a file; a file's
// bytes pass through one buffer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "platform/file_system.hpp"

namespace vaskel::backup::detail {

class ArchiveWriter {
 public:
  // Writes to `fd` from offset 0.
  ArchiveWriter(platform::FileSystem& files, int fd);
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Copies `source` (links followed) into a stored entry named `name`: the
  // file is opened and measured through its descriptor once, its size
  // deciding the entry's large-file form, and copied to its end; the bytes
  // copied. Errors:
  // - "Cannot inspect {path}: {os error}" (it could not be opened, nor
  //   its status read);
  // - "Cannot add {path} to the backup: {}" (a name too long for an entry);
  // - "Cannot read {path}: {os error}" (opening it);
  // - "Cannot copy {path} into the backup: {os error}" (reading it, or
  //   writing its entry).
  Result<std::uint64_t> add_file(const std::filesystem::path& source, std::string_view name);

  // The manifest entry, the central directory and the end records, then
  // the sync (fsync). Errors: "Cannot write the backup manifest: {}";
  // "Cannot finish the backup: {}" (the directory, the sync).
  // On any failure the file holds whatever was written; the caller removes it.
  Result<void> finish(std::string_view manifest);

 private:
  // Writes out what is gathered; the system's error on failure.
  platform::OsResult<void> flush();

  platform::FileSystem& files_;
  int fd_;
  std::vector<std::byte> buffer_;  // gathered bytes, which belong at buffered_at_
  std::size_t buffered_ = 0;
  std::uint64_t buffered_at_ = 0;
  std::uint64_t entries_ = 0;       // payload entries written
  // The payload's central-directory records, in blocks rather than one
  // string that doubles: a large one would be held twice while it grows.
  std::vector<std::string> directory_;
};

}  // namespace vaskel::backup::detail
