// Restore of a backup archive onto an Engine DJ source: the payload is
// extracted and checked in a staging folder inside the target, then swapped
// in by renames, the replaced content kept in a rollback folder until the
// installed databases have passed their check and reached the disk. No
// failure loses a file: what a failed restore replaced is back in place, or
// (when even the undo fails) in the rollback folder its message names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_environment.hpp"
#include "backup/backup_mode.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace vaskel::backup {

struct RestoreResult {
  std::string target;  // the canonical target, as text
  BackupMode mode = BackupMode::Database;
  std::uint64_t restored_file_count = 0;  // the manifest's, which the extraction matched
  std::uint64_t restored_bytes = 0;       // likewise
  std::string database_integrity;         // "ok ({} databases)" of the installed databases
  bool operator==(const RestoreResult&) const = default;
};

void to_json(OrderedJson& json, const RestoreResult& result);

// The work folders of a restore stamped "%Y%m%d%H%M%S", directly in the
// target.
std::string restore_staging_name(std::string_view stamp);
std::string restore_rollback_name(std::string_view stamp);

// Restores the archive at `archive_path` onto the drive or folder
// `target_root`, which must hold the library as its "Engine Library"
// folder. `mount_points` are the system's mount points (mountinfo): none
// may lie inside what the swap moves, since renames stop at them and
// deleting the replaced content would reach into them.
//
// Refused before anything is created, in this order: "Cannot resolve the
// backup file: {}"; "Cannot resolve the restore target: {}"; "Keep the
// backup file outside the Engine DJ source being restored."; "The selected
// restore target is not an Engine DJ source."; a target that is the
// library or its database folder itself; "Close Engine DJ before restoring
// a backup."; read_backup_manifest's messages; a mount point inside. Then
// "Cannot create restore staging folder: {}", the extraction's messages
// (detail/archive_extraction.hpp) and the swap's (detail/restore_swap.hpp).
// On every failure the staging folder is removed.
Result<RestoreResult> restore_backup_archive(const BackupEnvironment& environment,
                                             const std::vector<std::filesystem::path>& mount_points,
                                             const std::string& archive_path, const std::string& target_root);

}  // namespace vaskel::backup
