/*
 * Opens the native folder dialog for three commands that differ only in title and starting place.
 * Each goes through pick_folder, which shows the dialog and leaves it to chosen_path_text to turn
 * the outcome into a path, none or an error.
 */
#include "app/folder_pickers.hpp"

#include "app/dialog_titles.hpp"
#include "common/path_names.hpp"

namespace vaskel::app {

namespace {

// A bare folder picker: no filter, no proposed name.
Result<std::optional<std::string>> pick_folder(platform::DialogService& dialogs,
                                               std::string_view title, platform::DialogStart start) {
  const auto chosen = dialogs.show({.kind = platform::DialogKind::PickFolder,
                                    .title = std::string(title),
                                    .start = start});
  return chosen_path_text(chosen);
}

}  // namespace

Result<std::optional<std::string>> pick_engine_media(platform::DialogService& dialogs,
                                                     const std::optional<std::string>& language) {
  // The key must equal a row name in dialog_titles.cpp, or the dialog shows just the product name.
  return pick_folder(dialogs, dialog_title(language, "media"), platform::DialogStart::MediaRoot);
}

Result<std::optional<std::string>> pick_backup_folder(platform::DialogService& dialogs) {
  return pick_folder(dialogs, "Select a folder on your computer for the backup",
                     platform::DialogStart::UserFolder);
}

Result<std::optional<std::string>> pick_restore_target(platform::DialogService& dialogs,
                                                       const std::optional<std::string>& language) {
  // Starts at the media root like pick_engine_media, since the target is again an Engine DJ
  // source.
  return pick_folder(dialogs, dialog_title(language, "restoreTarget"),
                     platform::DialogStart::MediaRoot);
}

}  // namespace vaskel::app
