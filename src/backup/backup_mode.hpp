// What a backup holds: the database folder only, or every file of the source.
#pragma once

#include <optional>
#include <string_view>

namespace vaskel::backup {

enum class BackupMode { Database, Complete };

constexpr std::string_view backup_mode_name(BackupMode mode) {
  switch (mode) {
    case BackupMode::Database: return "database";
    case BackupMode::Complete: return "complete";
  }
  return "";
}

// Exact, case-sensitive: "database" or "complete".
constexpr std::optional<BackupMode> parse_backup_mode(std::string_view text) {
  if (text == "database") return BackupMode::Database;
  if (text == "complete") return BackupMode::Complete;
  return std::nullopt;
}

}  // namespace vaskel::backup
