// Folder backups: a copy of a library's "Engine Library" folder in a new
// dated folder under a destination of the caller's, every copied database
// checked, and a manifest beside the copy. The command create_library_backup
// runs it, and the playlist writer runs it before a write when asked to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "backup/backup_environment.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace vaskel::backup {

// The folder under the destination that holds every run's folder.
inline constexpr std::string_view kFolderBackupsName = "EngineDJ_Backups";

struct BackupResult {
  std::string destination;         // the run's folder, as text
  std::uint64_t file_count = 0;    // files copied
  std::uint64_t total_bytes = 0;   // bytes copied
  std::string database_integrity;  // "ok ({} databases)" of the copy
  std::string created_at;          // the manifest's text
  bool operator==(const BackupResult&) const = default;
};

void to_json(OrderedJson& json, const BackupResult& result);

// Copies the library of `root` into "EngineDJ_Backups/{label}_{%Y-%m-%d_%H-%M-%S}/Engine
// Library" under the existing folder `destination`, links and special files
// left out, checks every copied database, writes "backup-manifest.json"
// beside the copy and syncs the destination's file system. The source is
// only read. A run folder of that name made by an earlier run in the same
// second is left alone: the run takes the name with "_2", "_3", ... added.
//
// Refused before anything is made: "Cannot resolve source media: {}"; "The
// selected source no longer contains an Engine DJ library."; "Cannot
// resolve backup destination: {}"; "Choose a location outside the Engine DJ
// USB. A backup on the same media is not safe." (a destination inside the
// root or the library). Then "Cannot create backup destination: {}";
// "Cannot read library folder: IO error for operation on {}: {}"; "Cannot
// create backup folder: {}"; "Cannot copy {path}: {}"; "Backup contains no
// SQLite database files."; open_read_only's message; "Backup verification
// failed for {}: {}"; "Backup database {} verification returned: {}";
// "Cannot write backup manifest: {}". Every failure once the run folder is
// made removes it with everything in it; "EngineDJ_Backups" stays.
Result<BackupResult> create_library_backup(const BackupEnvironment& environment, const std::filesystem::path& root,
                                           const std::filesystem::path& destination);

// Each of / : \ becomes "_"; nothing else changes.
std::string sanitize_backup_label(std::string_view text);

}  // namespace vaskel::backup
