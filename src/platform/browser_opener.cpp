/*
 * Delegates to the opener it is given and returns early on failure, with the label put in front of
 * the system's text.
 */
#include "platform/browser_opener.hpp"

#include "common/fill.hpp"

namespace vaskel::platform {

Result<void> open_url_in_browser(BrowserOpener& opener, const std::string& url,
                                 std::string_view label) {
  if (auto opened = opener.open(url); !opened) {
    return fail(fill_in("Cannot open the {}: {}", label, opened.error().message));
  }
  return {};
}

}  // namespace vaskel::platform
