// What a backup archive is made of: the folder whose files are stored (the
// database folder, or the whole source), the sorted list of those files,
// their total size, and the source's short name for manifests and file
// names. Nothing here writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_mode.hpp"
#include "common/result.hpp"
#include "platform/file_system.hpp"

namespace vaskel::backup {

// Names that begin with it belong to a restore's work folders, which no
// backup takes along.
inline constexpr std::string_view kRestoreWorkFolderPrefix = ".vaskel-restore-";
inline constexpr std::string_view kDefaultSourceName = "Engine_Media";

struct BackupSourceFiles {
  // The folder payload paths are made relative to: the library's
  // "Database2" folder in database mode, the root itself in complete mode.
  std::filesystem::path base_folder;
  // Full paths of the regular files below it, without duplicates, in
  // ascending order component by component (bytes of each name), so every
  // file of "Database2" comes before any of "Database2-old".
  std::vector<std::filesystem::path> files;
  bool operator==(const BackupSourceFiles&) const = default;
};

// Walks the base folder of `root` depth first, links never followed.
// Entries that is_ignored_volume_entry (at any depth, never the base folder
// itself) are dropped, and an ignored folder is not read at all.
// Only regular files are kept: folders, links and special files (pipes,
// sockets, devices, which cannot be copied back) are left out. Errors: "The
// selected source no longer contains an Engine DJ library."; "Cannot read
// backup source: IO error for operation on {path}: {os error}" at the first
// folder that cannot be read (nothing is skipped); "The selected backup
// source contains no files.".
Result<BackupSourceFiles> list_backup_source_files(platform::FileSystem& files,
                                                   const std::filesystem::path& root, BackupMode mode);

// The entry is one a volume's file system or desktop keeps for itself: by
// its own name (lossy text, case-sensitive) a recycle bin or trash folder
// (".Trash", ".Trash-<uid>" of the Linux desktops), a system or indexing
// folder, at any depth; or "lost+found" directly in `volume_root`, where
// ext2/3/4 make it (root's alone, so unreadable to a normal user). Only
// there: a folder of that name below it is the user's own. The chosen
// source root or restore target stands for the volume's root.
bool is_volume_entry(const std::filesystem::path& entry, const std::filesystem::path& volume_root);

// A volume entry, or a restore's work folder: never part of a backup.
bool is_ignored_volume_entry(const std::filesystem::path& entry, const std::filesystem::path& volume_root);

// The sizes of `paths` (links followed) summed, saturating at 2^64 - 1.
// Error: "Cannot inspect {path}: {os error}" for the first that fails.
Result<std::uint64_t> total_file_size(platform::FileSystem& files,
                                      const std::vector<std::filesystem::path>& paths);

// The root's last component as text, sanitize_archive_name applied; "Engine_Media"
// when there is none (a drive root) or it is empty or white space. Never empty.
std::string backup_source_name(const std::filesystem::path& root);

// Each of " * / : < > ? \ | becomes "_"; everything else, control characters
// included, stays.
std::string sanitize_archive_name(std::string_view text);

}  // namespace vaskel::backup
