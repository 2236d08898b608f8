// The commands whose body is nothing but a folder dialog: choosing an
// Engine DJ drive or library folder by hand, a folder for backups, and the
// drive or folder a backup is restored onto.
#pragma once

#include <optional>
#include <string>

#include "common/result.hpp"
#include "platform/dialogs.hpp"

namespace vaskel::app {

// Opens the folder picker titled for `language` and blocks until the user
// closes it. The chosen folder's path as text, or none when the dialog was
// cancelled. Fails as exact_path_text on a folder whose name is not valid
// UTF-8.
Result<std::optional<std::string>> pick_engine_media(platform::DialogService& dialogs,
                                                     const std::optional<std::string>& language);

// The same with a fixed English title, whatever the user's language.
Result<std::optional<std::string>> pick_backup_folder(platform::DialogService& dialogs);

// The folder picker titled for `language` to choose a restore's target.
Result<std::optional<std::string>> pick_restore_target(platform::DialogService& dialogs,
                                                       const std::optional<std::string>& language);

}  // namespace vaskel::app
