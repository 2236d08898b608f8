// How the program hands a web address to the user's browser. The desktop and
// the command-line tool start the system's opener; tests record instead.
#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace vaskel::platform {

class BrowserOpener {
 public:
  virtual ~BrowserOpener() = default;
  // Starts the system's handler for `url` and returns without waiting for
  // it: success once it has started. The error is the system's own text of
  // why it could not be started. May be called from any thread.
  virtual Result<void> open(const std::string& url) = 0;
};

// The one way the program opens an address in the browser. `label` names the
// page in the message "Cannot open the {label}: {system text}" and nowhere
// else.
Result<void> open_url_in_browser(BrowserOpener& opener, const std::string& url,
                                 std::string_view label);

}  // namespace vaskel::platform
