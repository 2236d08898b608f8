#include "shell/page_guard.hpp"

#include "shell/asset_request.hpp"
#include "shell/view_refusals.hpp"

namespace vaskel::shell {

namespace {

// Navigation is decided by its target alone: WebKitGTK 4.1 does not say
// whether an action is for the main frame, and every frame of the page is
// our own. Links to web sites are not followed; the page opens them
// through its commands.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      const char* uri = navigation_target(decision);
      if (uri != nullptr && is_app_page_uri(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return FALSE;  // the navigation was already allowed
  }
  return FALSE;
}

}  // namespace

void guard_app_page(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  refuse_windows_and_permissions(view);
  // WebKit navigates to a file dropped on the view; without a drop target
  // a drop changes nothing.
  gtk_drag_dest_unset(GTK_WIDGET(view));
}

}  // namespace vaskel::shell
