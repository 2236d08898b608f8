// The native file and folder dialogs, as the commands see them. The desktop
// shell shows real ones; tools and tests answer them from a script.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vaskel::platform {

enum class DialogKind { PickFolder, OpenFile, SaveFile };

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
  bool operator==(const DialogRequest&) const = default;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // Blocks the calling thread until the user closes the dialog; the chosen
  // path, or none when the dialog was cancelled in any way. Never fails.
  virtual std::optional<std::filesystem::path> show(const DialogRequest& request) = 0;
};

}  // namespace vaskel::platform
