#include "shell/capture_view.hpp"

#include <string>

#include <webkit2/webkit2.h>

#include "spotify/capture_navigation.hpp"
#include "spotify/capture_script.hpp"
#include "shell/context_menus.hpp"
#include "shell/view_refusals.hpp"

namespace vaskel::shell {

namespace {

using spotify::CaptureSender;

// Every navigation is judged by its target alone: in WebKitGTK 4.1 a
// frame's navigation action looks like the top frame's (same type, no
// frame name, the same headers), and frames of other sites have no
// business in the capture either. Only a response tells the top frame's
// from a frame's, too late: by then the request has reached the other host
// and the top frame's navigation has cut off the loads of the page it would
// leave. Refused navigations leave the page where it was.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      const char* uri = navigation_target(decision);
      if (uri != nullptr && spotify::is_allowed_capture_navigation(uri)) {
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
      // What the view cannot show would become a download.
      if (webkit_response_policy_decision_is_mime_type_supported(
              WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        return FALSE;
      }
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  return FALSE;
}

gboolean on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
  webkit_authentication_request_cancel(request);
  return TRUE;
}

gboolean on_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
  webkit_file_chooser_request_cancel(request);
  return TRUE;
}

// Handled by doing nothing: no dialog, notification or print dialog is
// shown for a window nobody sees; a confirm or prompt gets its default.
gboolean swallow(GtkWidget*, gpointer, gpointer) { return TRUE; }

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer titles) {
  const char* uri = webkit_web_view_get_uri(view);
  const char* title = webkit_web_view_get_title(view);
  if (uri == nullptr || title == nullptr) return;
  spotify::forward_capture_title(uri, title, *static_cast<CaptureSender*>(titles));
}

// A top-frame load that failed outright (no network, no name, TLS refused)
// ends the capture at once: without the page the script never runs, and
// the capture would wait for its time limit. A load cancelled by a newer
// one, or refused by the filter above, is no such failure; a frame's
// failure does not come here. No error page: the window goes.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* address, GError* error,
                        gpointer titles) {
  if (error->domain == WEBKIT_POLICY_ERROR ||
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    return FALSE;
  }
  spotify::end_capture_on_failed_load(address, *static_cast<CaptureSender*>(titles));
  return TRUE;
}

// A sender goes with its handler, when the view is destroyed: once both
// are gone, the capture loop sees its channel closed at once.
void release_sender(gpointer sender, GClosure*) { delete static_cast<CaptureSender*>(sender); }

// The capture's own profile: the web player's cookies and storage stay in
// the data folder from one capture to the next, apart from the main view's.
Result<WebKitWebContext*> make_capture_context(const spotify::CaptureWindowSettings& settings,
                                               const CaptureNetwork& network) {
  GTlsCertificate* certificate = nullptr;
  if (!network.certificate_pem.empty()) {
    GError* error = nullptr;
    certificate = g_tls_certificate_new_from_pem(network.certificate_pem.c_str(), -1, &error);
    if (certificate == nullptr) {
      std::string reason = "the capture view's certificate is unusable: ";
      reason += error->message;
      g_error_free(error);
      return fail(reason);
    }
  }

  const std::string data_dir = settings.data_folder.string();
  const std::string cache_dir = (settings.data_folder / "cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  webkit_website_data_manager_set_tls_errors_policy(manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  const std::string cookies = (settings.data_folder / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  if (!network.proxy.empty()) {
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(network.proxy.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                           proxy);
    webkit_network_proxy_settings_free(proxy);
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  if (certificate != nullptr) {
    webkit_web_context_allow_tls_certificate_for_host(context, certificate,
                                                      network.certificate_host.c_str());
    g_object_unref(certificate);
  }
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
  return context;
}

}  // namespace

Result<GtkWidget*> make_capture_view(const spotify::CaptureWindowSettings& settings,
                                     const CaptureNetwork& network, CaptureSender titles) {
  auto context = make_capture_context(settings, network);
  if (!context) return std::move(context).error();

  // No script message handler is registered: the page cannot reach the
  // program by any other way than its title.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string script(spotify::capture_script());
  WebKitUserScript* capture = webkit_user_script_new(
      script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, capture);
  webkit_user_script_unref(capture);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", *context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(*context);

  WebKitSettings* view_settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(view_settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(view_settings, FALSE);
  webkit_web_view_set_is_muted(view, TRUE);
  gtk_widget_set_can_focus(GTK_WIDGET(view), FALSE);
  gtk_drag_dest_unset(GTK_WIDGET(view));

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  refuse_windows_and_permissions(view);
  offer_only_edit_actions(view);
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_file_chooser), nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(swallow), nullptr);
  g_signal_connect(view, "print", G_CALLBACK(swallow), nullptr);
  g_signal_connect(view, "show-notification", G_CALLBACK(swallow), nullptr);
  g_signal_connect_data(view, "load-failed", G_CALLBACK(on_load_failed), new CaptureSender(titles),
                        release_sender, GConnectFlags{});
  g_signal_connect_data(view, "notify::title", G_CALLBACK(on_title_changed),
                        new CaptureSender(std::move(titles)), release_sender, GConnectFlags{});
  return GTK_WIDGET(view);
}

}  // namespace vaskel::shell
