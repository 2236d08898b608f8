/*
 * Turns a manifest into its JSON text and tells whether one belongs to this system. The text is
 * made by to_json, which lists the fields in the order they keep in the archive.
 */
#include "backup/backup_manifest.hpp"

namespace vaskel::backup {

void to_json(OrderedJson& json, const BackupManifest& manifest) {
  json = OrderedJson{{"format", manifest.format},
                     {"formatVersion", manifest.format_version},
                     {"application", manifest.application},
                     {"applicationVersion", manifest.application_version},
                     {"mode", manifest.mode},
                     {"createdAt", manifest.created_at},
                     {"source", manifest.source},
                     {"sourceName", manifest.source_name},
                     {"fileCount", manifest.file_count},
                     {"totalBytes", manifest.total_bytes},
                     {"databaseIntegrity", manifest.database_integrity}};
}

std::string serialize_backup_manifest(const BackupManifest& manifest) {
  return pretty_json(OrderedJson(manifest));
}

// A manifest left at its defaults, with an empty format and version 0, is refused, and so is
// "Vaskel Backup" with version 2.
bool is_supported_manifest(const BackupManifest& manifest) {
  return manifest.format == kManifestFormat && manifest.format_version == kManifestFormatVersion;
}

}  // namespace vaskel::backup
