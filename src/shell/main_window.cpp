#include "shell/main_window.hpp"

#include <string>

#include "app/page_wire.hpp"
#include "platform/user_folders.hpp"
#include "shell/app_scheme.hpp"
#include "shell/asset_request.hpp"
#include "shell/context_menus.hpp"
#include "shell/page_guard.hpp"
#include "shell/window_icons.hpp"

namespace vaskel::shell {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMessageHandler = "vaskel";

// The page's own background (the root of its stylesheet): the window and
// the view show it from their first frame, before the page has painted.
constexpr const char* kPageBackground = "#080a0e";

// The application handle the commands get: the per-user data folder,
// events sent to the page, and the capture windows.
class ShellApp final : public app::AppHandle {
 public:
  ShellApp(std::string identifier, app::PageBridge& bridge, ShellCaptureWindows& capture_windows)
      : identifier_(std::move(identifier)), bridge_(bridge), capture_windows_(capture_windows) {}
  std::optional<fs::path> data_folder() const override {
    return platform::application_data_folder(identifier_);
  }
  void emit(std::string_view event, std::string payload_json) override {
    bridge_.send(app::event_message(event, payload_json));
  }
  spotify::CaptureWindows* capture_windows() override { return &capture_windows_; }

 private:
  std::string identifier_;
  app::PageBridge& bridge_;
  ShellCaptureWindows& capture_windows_;
};

// The main view's own context, never the shared default one: its data
// (the page's local storage among it) lives in the app's per-user folders,
// under "webview". Without a data folder WebKit keeps its own default.
WebKitWebContext* make_web_context(const Configuration& configuration) {
  const auto data = platform::application_data_folder(configuration.identifier);
  const auto cache = platform::user_cache_home();
  WebKitWebContext* web_context = nullptr;
  if (data && cache) {
    const std::string data_dir = (*data / "webview").string();
    const std::string cache_dir = (*cache / configuration.identifier / "webview").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(),
        nullptr);
    web_context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
  } else {
    web_context = webkit_web_context_new();
  }
  return web_context;
}

WebKitWebView* make_view(const ApplicationContext& context) {
  WebKitWebContext* web_context = make_web_context(context.configuration);
  serve_app_scheme(web_context, context.assets);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(web_context);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  GdkRGBA background;
  gdk_rgba_parse(&background, kPageBackground);
  webkit_web_view_set_background_color(view, &background);
  guard_app_page(view);
  offer_only_edit_actions(view);
  return view;
}

// The dark page sits in dark GTK parts: the file dialogs, the list of a
// drop-down and the tooltips take the theme's dark variant. The setting is
// the whole program's, which has this one window.
void prefer_dark_theme() {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
}

// The window's own background, shown before the view has drawn anything.
void paint_page_background(GtkWindow* window) {
  const std::string css = std::string("window { background-color: ") + kPageBackground + "; }";
  GtkCssProvider* style = gtk_css_provider_new();
  gtk_css_provider_load_from_data(style, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(style),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(style);
}

GtkWindow* make_window(const MainWindowSettings& settings, WebKitWebView* view) {
  prefer_dark_theme();
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  paint_page_background(window);
  gtk_window_set_title(window, settings.title.c_str());
  gtk_window_set_default_size(window, settings.width, settings.height);
  GdkGeometry limits{};
  limits.min_width = settings.min_width;
  limits.min_height = settings.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  set_window_icons(window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  return window;
}

}  // namespace

MainWindow::MainWindow(const ApplicationContext& context, std::span<const app::Command> table,
                       CaptureNetwork capture_network)
    : context_(context),
      view_(make_view(context)),
      window_(make_window(context.configuration.main_window, view_)),
      transport_(view_),
      dialogs_(window_),
      capture_windows_(std::move(capture_network)),
      // The handle keeps a reference to the bridge built next; it is used
      // only once commands run.
      app_(std::make_unique<ShellApp>(context.configuration.identifier, bridge_, capture_windows_)),
      bridge_(table, workers_, transport_, {*app_, dialogs_, browser_, drive_roots_}) {
  bridge_.on_answer_delivered([this] { close_when_idle(); });

  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  g_signal_connect(content, "script-message-received::vaskel", G_CALLBACK(on_script_message),
                   this);
  webkit_user_content_manager_register_script_message_handler(content, kMessageHandler);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
}

MainWindow::~MainWindow() {
  // A command waiting on a dialog would keep its worker, joined below,
  // from ever finishing. A capture still running ends once its window is
  // gone, and a build still waiting for the main loop is answered.
  dialogs_.close();
  capture_windows_.close();
  if (close_source_ != 0) g_source_remove(close_source_);
  if (view_ != nullptr) {
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), this);
  }
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void MainWindow::show() {
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
  const std::string address =
      std::string(kAppOrigin) + "/" + context_.configuration.main_window.content;
  webkit_web_view_load_uri(view_, address.c_str());
}

// Only the app's own page may call commands: the signal does not say which
// page sent the message, so the view's current address decides.
void MainWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                   gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  const char* uri = window.view_ == nullptr ? nullptr : webkit_web_view_get_uri(window.view_);
  if (uri == nullptr || !is_app_page_uri(uri)) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  window.bridge_.receive(text);
  g_free(text);
}

// A command that is running finishes first: a write or a restore cut off
// by closing would be the worst time to end the process. The window
// closes once the last answer has reached the page.
gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  if (window.bridge_.unanswered() == 0) return FALSE;
  window.close_requested_ = true;
  // A Spotify capture would otherwise keep the window open for up to its
  // time limit; without its window it ends at once and is answered.
  window.capture_windows_.destroy_all();
  return TRUE;
}

// Runs while an answer is being handed to the view; the window is destroyed
// from the main loop afterwards, never from inside the view's own delivery,
// and only if no call came in meanwhile.
void MainWindow::close_when_idle() {
  if (!close_requested_ || bridge_.unanswered() != 0 || window_ == nullptr || close_source_ != 0) {
    return;
  }
  close_source_ = g_idle_add(
      [](gpointer self) -> gboolean {
        auto& window = *static_cast<MainWindow*>(self);
        window.close_source_ = 0;
        if (window.bridge_.unanswered() == 0 && window.window_ != nullptr) {
          gtk_widget_destroy(GTK_WIDGET(window.window_));
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  window.window_ = nullptr;
  window.view_ = nullptr;
}

}  // namespace vaskel::shell
