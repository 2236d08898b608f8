// What every web view of the program refuses alike.
#pragma once

#include <webkit2/webkit2.h>

namespace vaskel::shell {

// The address a navigation decision is about; null when WebKit gives none.
const char* navigation_target(WebKitPolicyDecision* decision);

// Connects handlers to `view` that open no new window and deny every
// permission the page asks for; main thread.
void refuse_windows_and_permissions(WebKitWebView* view);

}  // namespace vaskel::shell
