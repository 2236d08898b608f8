/*
 * Finds per-user base folders from environment variables, read afresh on each call. The lookups
 * rest on absolute_variable, and the data and cache folders fall back to a path below HOME. Only
 * paths are built: nothing here checks that a folder exists or creates it.
 */
#include "platform/user_folders.hpp"

#include <cstdlib>

namespace vaskel::platform {

namespace {

namespace fs = std::filesystem;

// The convention ignores relative values, as if the variable were unset.
std::optional<fs::path> absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  // An empty value starts with the terminating NUL, so it counts as unset too.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

std::optional<fs::path> folder_or_home(const char* variable, const char* below_home) {
  if (auto folder = absolute_variable(variable)) return folder;
  // `below_home` must stay relative: operator/ drops the left side when the right one is absolute.
  if (auto home = absolute_variable("HOME")) return *home / below_home;
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> user_data_home() { return folder_or_home("XDG_DATA_HOME", ".local/share"); }

std::optional<fs::path> user_cache_home() { return folder_or_home("XDG_CACHE_HOME", ".cache"); }

std::optional<fs::path> user_runtime_dir() { return absolute_variable("XDG_RUNTIME_DIR"); }

std::optional<fs::path> user_temporary_home() {
  if (auto runtime = user_runtime_dir()) return runtime;
  return user_cache_home();
}

std::optional<fs::path> application_data_folder(std::string_view application_id) {
  auto home = user_data_home();
  if (!home) return std::nullopt;
  return *home / application_id;
}

}  // namespace vaskel::platform
