// Extracts a backup archive's payload into a restore's staging folder, and
// only there. The whole central directory is checked first, so an archive
// that breaks a rule writes nothing at all; then every file is streamed
// from its entry into a file created new, never opened through a link and
// never over another file.
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/result.hpp"
#include "platform/file_system.hpp"

namespace vaskel::backup::detail {

struct ExtractionPlan {
  std::uint64_t file_count = 0;   // what the manifest says the payload holds
  std::uint64_t total_bytes = 0;
  bool ignores_letter_case = false;  // of the staging folder's file system
};

// Extracts `archive` into the existing, empty folder `staging`, syncs its
// file system, and checks the staged database folder ("Engine
// Library/Database2") with verify_databases. Errors, in the order met:
// - "Cannot open the backup: {os error}", "Cannot read the backup archive:
//   {reason}", "Cannot read backup item {index}: {reason}";
// - for an entry, in index order: "The backup payload does not match its
//   manifest." (one file or byte more than the manifest says), the name
//   rules of payload_paths.hpp, a link or special file, two entries for one
//   path or (`ignores_letter_case`) for paths differing only in case;
// - "Cannot create restore folder: {os error}", "Cannot restore {path}:
//   {reason}" while writing;
// - "The backup payload is incomplete or does not match its manifest.";
// - "Cannot save the restored files on the restore target: {os error}";
// - verify_databases' messages.
// On failure the staging folder holds whatever was written; the caller
// removes it.
Result<void> extract_backup_archive(platform::FileSystem& files, const std::filesystem::path& archive,
                                    const ExtractionPlan& plan, const std::filesystem::path& staging);

}  // namespace vaskel::backup::detail
