// What a backup archive says it holds, read from its manifest alone: the
// payload is never read, counted or extracted here. The restore reads the
// manifest through read_backup_manifest too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backup/backup_manifest.hpp"
#include "backup/backup_mode.hpp"
#include "common/json.hpp"
#include "common/result.hpp"
#include "platform/dialogs.hpp"
#include "platform/file_system.hpp"

namespace vaskel::backup {

// The manifest entry is read whole into memory: no manifest this system
// writes comes near this size, and an entry claiming more is refused
// before it is read.
inline constexpr std::uint64_t kManifestSizeLimit = 1u << 20;

struct BackupInspection {
  std::string path;  // as the caller gave it
  BackupMode mode = BackupMode::Database;
  std::string created_at;
  std::string source;
  std::string source_name;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
  std::string database_integrity;
  bool operator==(const BackupInspection&) const = default;
};

void to_json(OrderedJson& json, const BackupInspection& inspection);

// Opens the archive, reads its "backup-manifest.json" entry (the exact name,
// anywhere in the archive) and accepts it by format and format version.
// Errors: "Cannot open the selected backup: {os error}"; "The selected file
// is not a valid Vaskel backup: {archive error}"; "The selected file has no
// Vaskel backup manifest."; "Cannot read the backup manifest: {reason}" (also
// for an entry over kManifestSizeLimit); "The backup manifest is invalid:
// {reason}"; "This backup format is not supported by this Vaskel version.".
// The file is closed before returning.
Result<BackupManifest> read_backup_manifest(platform::FileSystem& files, const std::filesystem::path& archive);

Result<BackupInspection> inspect_backup_archive(platform::FileSystem& files, const std::string& path);

// Asks for an archive in an open dialog titled `title`; the chosen path as
// text, or none when cancelled; fails as exact_path_text on a name that is
// not valid UTF-8.
Result<std::optional<std::string>> pick_backup_archive(platform::DialogService& dialogs,
                                                       std::string_view title);

}  // namespace vaskel::backup
