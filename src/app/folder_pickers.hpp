// The commands whose body is nothing but a folder dialog: choosing an
// Engine DJ drive or library folder by hand, a folder for backups, and the
// drive or folder a backup is restored onto.
#pragma once

#include <optional>
#include <string>

#include "platform/dialogs.hpp"

namespace vaskel::app {

// Opens the folder picker titled for `language` and blocks until the user
// closes it. The chosen folder's path as text (bytes that are not valid
// UTF-8 replaced by U+FFFD), or none when the dialog was cancelled. Never
// fails.
std::optional<std::string> pick_engine_media(platform::DialogService& dialogs,
                                             const std::optional<std::string>& language);

// The same with a fixed English title, whatever the user's language.
std::optional<std::string> pick_backup_folder(platform::DialogService& dialogs);

// The folder picker titled for `language` to choose a restore's target.
std::optional<std::string> pick_restore_target(platform::DialogService& dialogs,
                                               const std::optional<std::string>& language);

}  // namespace vaskel::app
