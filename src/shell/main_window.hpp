// The main window: a GTK window holding the web view that shows the app's
// page from the embedded assets, with the page's command bridge. Every
// function runs on the main thread.
#pragma once

#include <span>

#include <webkit2/webkit2.h>

#include "app/command.hpp"
#include "app/page_bridge.hpp"
#include "platform/drive_roots.hpp"
#include "platform/xdg_open_browser.hpp"
#include "shell/app_context.hpp"
#include "shell/capture_windows.hpp"
#include "shell/native_dialogs.hpp"
#include "shell/web_view_transport.hpp"

namespace vaskel::shell {

class MainWindow {
 public:
  // `context` must outlive the window: its assets answer the page's
  // requests. The window is built hidden; show() opens it and loads the page.
  // The Spotify capture windows reach the network as `capture_network` says
  // (the product leaves it empty).
  MainWindow(const ApplicationContext& context, std::span<const app::Command> table,
             CaptureNetwork capture_network = {});
  // Cancels the open dialogs, destroys the capture windows and the window if
  // still open, then waits for the command threads.
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Main thread, like everything here.
  void show();
  // Null once the window is destroyed.
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  app::PageBridge& bridge() { return bridge_; }
  ShellCaptureWindows& capture_windows() { return capture_windows_; }

 private:
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);
  static void on_script_message(WebKitUserContentManager* manager,
                                WebKitJavascriptResult* result, gpointer self);
  void close_when_idle();

  const ApplicationContext& context_;
  WebKitWebView* view_;
  GtkWindow* window_;
  bool close_requested_ = false;
  guint close_source_ = 0;  // the pending destroy after the last answer
  WebViewTransport transport_;
  NativeDialogs dialogs_;
  platform::XdgOpenBrowser browser_;
  platform::MountedMediaRoots drive_roots_;
  ShellCaptureWindows capture_windows_;
  std::unique_ptr<app::AppHandle> app_;
  app::PageBridge bridge_;
  // Last: joined before the bridge that its commands answer through goes.
  app::CommandWorkers workers_;
};

}  // namespace vaskel::shell
