// The native file and folder dialogs, as the commands see them. The desktop
// shell shows real ones; tools and tests answer them from a script.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace vaskel::platform {

enum class DialogKind { PickFolder, OpenFile, SaveFile };

// Where a dialog opens: in the media root in use (the drive or folder whose
// library the page opened last), for dialogs that choose a drive; or in the
// user's own folder, for files kept on the computer. A dialog opens in the
// user's Music folder, else the home folder, when the first is not there.
enum class DialogStart { MediaRoot, UserFolder };

// One named filter, e.g. {"TXT", "txt"}: files whose extension is `extension`
// in any letter case.
struct FileFilter {
  std::string name;
  std::string extension;
  bool operator==(const FileFilter&) const = default;
};

struct DialogRequest {
  DialogKind kind = DialogKind::PickFolder;
  std::string title;
  std::optional<FileFilter> filter;  // open and save dialogs only
  std::string proposed_name;         // save dialogs only; empty for none
  DialogStart start = DialogStart::UserFolder;
  bool operator==(const DialogRequest&) const = default;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // Blocks the calling thread until the user closes the dialog; the chosen
  // path, or none when the dialog was cancelled in any way. Never fails.
  virtual std::optional<std::filesystem::path> show(const DialogRequest& request) = 0;

  // The media root in use, where the dialogs of DialogStart::MediaRoot
  // open; none until a media root was inspected. Any thread.
  void use_media_root(std::filesystem::path root) {
    std::lock_guard lock(media_root_mutex_);
    media_root_ = std::move(root);
  }
  std::optional<std::filesystem::path> media_root() const {
    std::lock_guard lock(media_root_mutex_);
    return media_root_;
  }

 private:
  mutable std::mutex media_root_mutex_;
  std::optional<std::filesystem::path> media_root_;
};

}  // namespace vaskel::platform
