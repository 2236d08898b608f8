// The manifest a folder backup writes beside its copy of the library: what
// was copied from where and when, and the quick check of every copied
// database. Not the archive's manifest, though it bears the same file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backup/database_verification.hpp"
#include "common/json.hpp"

namespace vaskel::backup {

struct LibraryBackupManifest {
  std::string application;          // the product name
  std::string application_version;  // the version that wrote it
  std::string created_at;           // RFC 3339, the run's instant
  std::vector<DatabaseCheck> database_integrity;  // in list_db_files order
  std::uint64_t file_count = 0;     // files copied
  std::string library;              // the copy's folder name, "Engine Library"
  std::string source;               // the canonical root, as text
  std::uint64_t total_bytes = 0;    // bytes copied
  bool operator==(const LibraryBackupManifest&) const = default;
};

// The keys in byte order of their names, which is the order above.
void to_json(OrderedJson& json, const LibraryBackupManifest& manifest);

// Two-space indent, one member per line, no line feed after the last brace.
std::string serialize_library_backup_manifest(const LibraryBackupManifest& manifest);

}  // namespace vaskel::backup
