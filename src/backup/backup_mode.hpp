// What a backup holds: the database folder only, or every file of the source.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json.hpp"
#include "common/result.hpp"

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

// The two names as the readers' reasons list them.
inline constexpr std::string_view kBackupModeNames = "`database` or `complete`";

// The mode as a command argument gives it: a name, or an object whose only
// key is a name and whose value is null (the general JSON form of an
// enumeration value). Error: the JSON reader's reason, e.g. "unknown variant
// `Database`, expected `database` or `complete`".
Result<BackupMode> read_backup_mode_argument(const nlohmann::json& value);

inline void to_json(OrderedJson& json, BackupMode mode) { json = backup_mode_name(mode); }

}  // namespace vaskel::backup
