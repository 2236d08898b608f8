/*
 * Turns the folder backup's manifest into JSON text: the serialiser converts the struct through
 * to_json, found by argument-dependent lookup, and leaves the layout to pretty_json.
 */
#include "backup/library_backup_manifest.hpp"

namespace vaskel::backup {

void to_json(OrderedJson& json, const LibraryBackupManifest& manifest) {
  // The checks become an array, whose elements need a to_json of their own.
  json = OrderedJson{{"application", manifest.application},
                     {"applicationVersion", manifest.application_version},
                     {"createdAt", manifest.created_at},
                     {"databaseIntegrity", manifest.database_integrity},
                     {"fileCount", manifest.file_count},
                     {"library", manifest.library},
                     {"source", manifest.source},
                     {"totalBytes", manifest.total_bytes}};
}

std::string serialize_library_backup_manifest(const LibraryBackupManifest& manifest) {
  return pretty_json(OrderedJson(manifest));
}

}  // namespace vaskel::backup
