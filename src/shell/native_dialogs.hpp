// The native file and folder dialogs of the desktop shell:
// GtkFileChooserNative (the desktop portal's dialog where there is one,
// GTK's own elsewhere), shown on the GTK main thread for the commands,
// which run on threads of their own.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/dialogs.hpp"

namespace vaskel::shell {

// The GTK pattern of the files whose extension is `extension` in any letter
// case: "*.[tT][xX][tT]" for "txt". GTK 3 matches patterns case-sensitively.
std::string case_insensitive_pattern(std::string_view extension);

// The user's folders a dialog may open in, best first: the Music folder of
// the desktop's user folders, then the home folder.
std::vector<std::filesystem::path> user_start_folders();

// The folder a dialog for `request` opens in: the media root in use for a
// dialog of DialogStart::MediaRoot, else the first of `user_folders`, each
// only while it is a folder; none when no one is.
std::optional<std::filesystem::path> dialog_start_folder(
    const platform::DialogRequest& request, const std::optional<std::filesystem::path>& media_root,
    const std::vector<std::filesystem::path>& user_folders);

// The path that the text of a dialog's location field names, as the user
// typed it: `text` without the completion that GTK proposes in it (the
// selected part from `selection_start` to the end; none for no selection),
// relative to `current_folder` unless absolute, "~" for the home folder,
// without trailing slashes. None for an empty text.
std::optional<std::filesystem::path> typed_location(std::string_view text,
                                                    std::optional<std::size_t> selection_start,
                                                    const std::filesystem::path& current_folder,
                                                    const std::filesystem::path& home);

class NativeDialogs final : public platform::DialogService {
 public:
  // Dialogs are modal and transient for `parent` while it lives (none when
  // null); they open in the media root in use or the first of
  // `user_folders` (dialog_start_folder). Made on the main thread, which the
  // service then recognises.
  explicit NativeDialogs(GtkWindow* parent,
                         std::vector<std::filesystem::path> user_folders = user_start_folders());
  // Main thread: close() first.
  ~NativeDialogs() override;
  NativeDialogs(const NativeDialogs&) = delete;
  NativeDialogs& operator=(const NativeDialogs&) = delete;

  // Any thread but the main one: shows the dialog from the main loop and
  // waits until the user closes it. Only an accepted dialog with a local
  // path answers a path; Escape, the close button, Cancel and close() answer
  // none. On the main thread the call would wait on itself: it answers none
  // at once.
  std::optional<std::filesystem::path> show(const platform::DialogRequest& request) override;

  // Main thread: every dialog, shown or still on its way to the main loop,
  // answers "cancelled" and is destroyed, and so is every later one. Hiding
  // or destroying a native dialog emits no response: this is how the
  // threads that wait on one are released when the window goes.
  void close();

 private:
  struct Pending;
  void open(const std::shared_ptr<Pending>& dialog);
  void finish(Pending& dialog);
  static void on_response(GtkNativeDialog* chooser, int response, gpointer data);
  static gboolean on_key_press(GtkWidget* window, GdkEventKey* event, gpointer data);

  const std::thread::id main_thread_;
  GWeakRef parent_;
  const std::vector<std::filesystem::path> user_folders_;
  std::mutex mutex_;
  bool closed_ = false;                                  // guarded by mutex_
  std::map<Pending*, std::shared_ptr<Pending>> pending_;  // guarded by mutex_
};

}  // namespace vaskel::shell
