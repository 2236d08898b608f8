// The native file and folder dialogs of the desktop shell:
// GtkFileChooserNative (the desktop portal's dialog where there is one,
// GTK's own elsewhere), shown on the GTK main thread for the commands,
// which run on threads of their own.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/dialogs.hpp"

namespace vaskel::shell {

// The GTK pattern of the files whose extension is `extension` in any letter
// case: "*.[tT][xX][tT]" for "txt". GTK 3 matches patterns case-sensitively.
std::string case_insensitive_pattern(std::string_view extension);

class NativeDialogs final : public platform::DialogService {
 public:
  // Dialogs are modal and transient for `parent` while it lives (none when
  // null). Made on the main thread, which the service then recognises.
  explicit NativeDialogs(GtkWindow* parent);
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

  const std::thread::id main_thread_;
  GWeakRef parent_;
  std::mutex mutex_;
  bool closed_ = false;                                  // guarded by mutex_
  std::map<Pending*, std::shared_ptr<Pending>> pending_;  // guarded by mutex_
};

}  // namespace vaskel::shell
