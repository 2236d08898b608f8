// The dialog service of the desktop shell, on the GTK main thread.
#pragma once

#include <gtk/gtk.h>

#include "platform/dialogs.hpp"

namespace vaskel::shell {

class NativeDialogs final : public platform::DialogService {
 public:
  // Dialogs are modal and transient for `parent`.
  explicit NativeDialogs(GtkWindow* parent) : parent_(parent) {}

  // Called from a command thread, never the main thread. The native file
  // chooser is not wired in yet: until it is, every dialog answers
  // "cancelled", so the commands that need one answer null.
  std::optional<std::filesystem::path> show(const platform::DialogRequest& request) override;

 private:
  [[maybe_unused]] GtkWindow* parent_;
};

}  // namespace vaskel::shell
