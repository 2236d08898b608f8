// The browser opener of the desktop: the freedesktop.org "xdg-open" program,
// which hands the address to the handler the user chose for its scheme.
#pragma once

#include "platform/browser_opener.hpp"

namespace vaskel::platform {

class XdgOpenBrowser final : public BrowserOpener {
 public:
  // Finds "xdg-open" on PATH and starts it with the address as its one
  // argument; the standard streams are inherited. A program that cannot be
  // started fails at once with GLib's text of why.
  Result<void> open(const std::string& url) override;
};

}  // namespace vaskel::platform
