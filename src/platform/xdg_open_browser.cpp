#include "platform/xdg_open_browser.hpp"

#include <glib.h>

#include <array>

namespace vaskel::platform {

Result<void> XdgOpenBrowser::open(const std::string& url) {
  // The address is one element of the argument vector and no shell runs in
  // between, so nothing in it is interpreted before the opener sees it.
  std::string program = "xdg-open";
  std::string address = url;
  std::array<char*, 3> argv = {program.data(), address.data(), nullptr};
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the opener through an
  // intermediate child that it reaps at once: the opener is never waited
  // for and leaves no zombie behind.
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN);
  g_autoptr(GError) error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, nullptr, &error)) {
    return fail(error->message);
  }
  return {};
}

}  // namespace vaskel::platform
