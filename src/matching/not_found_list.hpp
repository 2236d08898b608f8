// Saving the requested lines that found no library track as a TXT list of
// their own, which reads back as a track list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "platform/dialogs.hpp"
#include "platform/file_system.hpp"

namespace vaskel::matching {

// Each control character (U+0000 to U+001F, U+007F to U+009F) and each of
// " * / : < > ? \ | becomes '_'; everything else stays.
std::string sanitize_missing_list_name(std::string_view text);

// "{base}-nenajdene-skladby.txt", the base being the playlist's name made
// fit for a file name, or "playlist" when nothing of it is left.
std::string proposed_missing_list_name(std::string_view playlist_name);

// Trims the lines and drops the empty ones; fails without a dialog when none
// is left. Otherwise asks where to save in a save dialog titled `title` and
// writes the lines as UTF-8, each ended by CR LF, into a new file beside the
// chosen path that then replaces whatever is there in one rename. The saved
// path as text, or none when the dialog was cancelled. Error: "Cannot save
// the missing-track TXT file: {os error}"; the chosen path then holds what it
// held before (unless only the folder's sync after the rename failed), and
// no other file is left. A chosen name that is not valid UTF-8 fails as
// exact_path_text before anything is written.
Result<std::optional<std::string>> save_not_found_track_list(platform::DialogService& dialogs,
                                                             platform::FileSystem& files, std::string_view title,
                                                             std::string_view playlist_name,
                                                             const std::vector<std::string>& tracks);

}  // namespace vaskel::matching
