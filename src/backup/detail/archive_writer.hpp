// Writes a backup archive into an open, empty file: the manifest entry
// (deflated), then one stored entry per payload file, every entry dated
// 1980-01-01 00:00:00. libzip does all the writing inside zip_close, so the
// file's own bytes and every source file pass through callbacks of ours:
// that is how a failure can name the file it happened on, and how an
// operating-system error is told from an archive error.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "platform/file_system.hpp"

namespace vaskel::backup::detail {

struct PayloadEntry {
  std::filesystem::path source;  // the file, as listed
  std::string name;              // the entry name, "payload/..."
  bool operator==(const PayloadEntry&) const = default;
};

// Writes the whole archive to `fd` from offset 0 and syncs it (fsync). Each
// source file's size is read (links followed) just before its entry starts,
// so a file that fails is reported in list order. Errors:
// - "Cannot write the backup manifest: {}" (the manifest entry);
// - "Cannot inspect {path}: {os error}";
// - "Cannot add {path} to the backup: {}" (starting its entry);
// - "Cannot read {path}: {os error}" (opening it);
// - "Cannot copy {path} into the backup: {os error}" (reading it, or writing
//   its bytes);
// - "Cannot finish the backup: {}" (the central directory, the sync, or
//   libzip's own failures).
// On failure the file holds whatever was written; the caller removes it.
Result<void> write_backup_archive(platform::FileSystem& files, int fd, std::string_view manifest,
                                  const std::vector<PayloadEntry>& entries);

}  // namespace vaskel::backup::detail
