/*
 * Reads a backup mode from a command's JSON argument, "complete" or {"complete": null}; both forms
 * go through mode_named, so an unknown name gets the same reason in either.
 */
#include "backup/backup_mode.hpp"

#include "common/json_reading.hpp"

namespace vaskel::backup {

namespace jr = json_reading;

namespace {

Result<BackupMode> mode_named(const std::string& name) {
  if (const auto mode = parse_backup_mode(name)) return *mode;
  return fail(jr::unknown_variant(name, kBackupModeNames));
}

}  // namespace

Result<BackupMode> read_backup_mode_argument(const nlohmann::json& value) {
  if (value.is_string()) return mode_named(value.get<std::string>());
  if (!value.is_object()) return fail(jr::invalid_type(value, "string or map"));
  if (value.size() != 1) return fail(jr::invalid_value(value, "map with a single key"));
  const auto only = value.begin();
  auto mode = mode_named(only.key());
  // The key is judged before its value: {"full": 1} fails as an unknown variant, not for the 1.
  if (!mode) return mode;
  // A unit variant carries nothing.
  if (!only->is_null()) return fail(jr::invalid_type(*only, "unit variant"));
  return mode;
}

}  // namespace vaskel::backup
