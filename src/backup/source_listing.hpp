// What a backup archive is made of: the folder whose files are stored (the
// database folder, or the whole source), those files one after the other
// in their order, and the source's short name for manifests and file
// names. Nothing here writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "backup/backup_mode.hpp"
#include "common/result.hpp"
#include "platform/file_system.hpp"

namespace vaskel::backup {

// Names that begin with it belong to a restore's work folders, which no
// backup takes along.
inline constexpr std::string_view kRestoreWorkFolderPrefix = ".vaskel-restore-";
inline constexpr std::string_view kDefaultSourceName = "Engine_Media";

// The folder payload paths are made relative to: the library's
// "Database2" folder in database mode, the root itself in complete mode;
// none when `root` holds no Engine DJ library.
std::optional<std::filesystem::path> backup_base_folder(const std::filesystem::path& root, BackupMode mode);

// Called with the full path of each listed file; its failure ends the
// listing.
using SourceFileVisitor = std::function<Result<void>(const std::filesystem::path&)>;

// Walks the base folder of `root` depth first, links never followed, and
// visits the regular files below it one at a time, in ascending order
// component by component (bytes of each name), so every file of
// "Database2" comes before any of "Database2-old": nothing is held for the
// files already visited. Entries that is_ignored_volume_entry (at any
// depth, never the base folder itself) are dropped, and an ignored folder
// is not read at all. Only regular files are visited: folders, links and
// special files (pipes, sockets, devices, which cannot be copied back) are
// left out. The number of files visited, or: "The selected source no
// longer contains an Engine DJ library."; "Cannot read backup source: IO
// error for operation on {path}: {os error}" at the first folder that
// cannot be read (nothing is skipped); "The selected backup source
// contains no files." after visiting none; the visitor's failure.
Result<std::uint64_t> for_each_backup_source_file(platform::FileSystem& files, const std::filesystem::path& root,
                                                  BackupMode mode, const SourceFileVisitor& visit);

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

// The root's last component as text, sanitize_archive_name applied; "Engine_Media"
// when there is none (a drive root) or it is empty or white space. Never empty.
std::string backup_source_name(const std::filesystem::path& root);

// Each of " * / : < > ? \ | becomes "_"; everything else, control characters
// included, stays.
std::string sanitize_archive_name(std::string_view text);

}  // namespace vaskel::backup
