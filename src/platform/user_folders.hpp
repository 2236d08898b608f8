// The per-user folders of the desktop's base-directory convention (XDG),
// in place of the Windows per-user application folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vaskel::platform {

// $XDG_DATA_HOME, else $HOME/.local/share; none when neither is an absolute
// path. Joined with the application identifier it holds the installation
// language file and the web views' data.
std::optional<std::filesystem::path> user_data_home();
// $XDG_CACHE_HOME, else $HOME/.cache.
std::optional<std::filesystem::path> user_cache_home();
// $XDG_RUNTIME_DIR when it is an absolute path.
std::optional<std::filesystem::path> user_runtime_dir();

// Where per-user temporary files go, in place of the Windows per-user
// temporary folder (the shared /tmp is not private): $XDG_RUNTIME_DIR, else
// user_cache_home().
std::optional<std::filesystem::path> user_temporary_home();

// The application's own data folder below user_data_home().
std::optional<std::filesystem::path> application_data_folder(std::string_view application_id);

}  // namespace vaskel::platform
