/*
 * Answers WebKit's requests for new windows and permissions with fixed refusals, and reads the
 * target of a navigation decision.
 */
#include "shell/view_refusals.hpp"

namespace vaskel::shell {

namespace {

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  // TRUE marks the request as handled.
  return TRUE;
}

}  // namespace

// The decision must be for a navigation or new-window action, not a response. The text belongs to
// the request; callers must not free it.
const char* navigation_target(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

void refuse_windows_and_permissions(WebKitWebView* view) {
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace vaskel::shell
