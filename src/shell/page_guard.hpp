// What the main window's web view may do beyond showing the app's page:
// nothing. The page cannot leave its own origin, open windows, get
// permissions, or be replaced by a dropped file.
#pragma once

#include <webkit2/webkit2.h>

namespace vaskel::shell {

// Connects the guards to `view`; main thread.
void guard_app_page(WebKitWebView* view);

}  // namespace vaskel::shell
