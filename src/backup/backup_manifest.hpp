// The manifest of a backup archive: the small JSON document stored as the
// archive's first entry that says what the archive holds. Written with
// serialize_backup_manifest, read back strictly with parse_backup_manifest,
// and accepted as one of this system's backups by is_supported_manifest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "backup/backup_mode.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace vaskel::backup {

inline constexpr std::string_view kManifestEntryName = "backup-manifest.json";
inline constexpr std::string_view kManifestFormat = "Vaskel Backup";
inline constexpr std::uint32_t kManifestFormatVersion = 1;
// The product name, in the archive's manifest and in a folder backup's.
inline constexpr std::string_view kManifestApplication = "Vaskel";

struct BackupManifest {
  std::string format;               // kManifestFormat when written
  std::uint32_t format_version = 0;  // kManifestFormatVersion when written
  std::string application;          // the product name
  std::string application_version;  // the version that wrote it
  BackupMode mode = BackupMode::Database;
  std::string created_at;           // RFC 3339, local time with offset; not read as a date
  std::string source;               // the canonical source root, as text
  std::string source_name;          // the source's display name, fit for a file name
  std::uint64_t file_count = 0;     // files under the archive's "payload" folder
  std::uint64_t total_bytes = 0;    // their sizes summed (saturating)
  std::string database_integrity;   // "ok ({} databases)"
  bool operator==(const BackupManifest&) const = default;
};

void to_json(OrderedJson& json, const BackupManifest& manifest);

// UTF-8 JSON, one field per line in declaration order, two-space indent, no
// line feed after the closing brace. Cannot fail.
std::string serialize_backup_manifest(const BackupManifest& manifest);

// Reads one JSON value from the whole of `bytes` (white space may follow):
// an object with each of the eleven keys exactly once (other keys skipped,
// whatever their value), or an array of the eleven values in order. No
// field may be null. Error: the reader's reason followed by " at line {}
// column {}", e.g. "duplicate field `mode` at line 6 column 8" or "missing
// field `databaseIntegrity` at line 12 column 1".
Result<BackupManifest> parse_backup_manifest(std::string_view bytes);

// The manifest belongs to a backup of this system: exactly this format and
// format version. Which application version wrote it does not matter.
bool is_supported_manifest(const BackupManifest& manifest);

}  // namespace vaskel::backup
