// Saving the requested lines that found no library track as a TXT list of
// their own, which reads back as a track list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "platform/dialogs.hpp"

namespace vaskel::matching {

// Each control character (U+0000 to U+001F, U+007F to U+009F) and each of
// " * / : < > ? \ | becomes '_'; everything else stays.
std::string sanitize_missing_list_name(std::string_view text);

// "{base}-nenajdene-skladby.txt", the base being the playlist's name made
// fit for a file name, or "playlist" when nothing of it is left.
std::string proposed_missing_list_name(std::string_view playlist_name);

// Trims the lines and drops the empty ones; fails without a dialog when none
// is left. Otherwise asks where to save in a save dialog titled `title` and
// writes the lines as UTF-8, each ended by CR LF. The saved path as text, or
// none when the dialog was cancelled.
Result<std::optional<std::string>> save_not_found_track_list(platform::DialogService& dialogs,
                                                             std::string_view title,
                                                             std::string_view playlist_name,
                                                             const std::vector<std::string>& tracks);

}  // namespace vaskel::matching
