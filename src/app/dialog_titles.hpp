// The titles of the native dialogs, in the user's interface language.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vaskel::app {

// The title for `purpose` ("media", "trackList", "missing", "backupSave",
// "backupOpen" or "restoreTarget") in `language` as the page sent it.
// English serves a missing or unknown code; an unknown purpose gives the
// product name. Never fails.
std::string_view dialog_title(const std::optional<std::string>& language, std::string_view purpose);

}  // namespace vaskel::app
