// What a right click in a web view offers: the menu WebKit built, as the
// program's handler left it, and whether a menu opened on the display.
#pragma once

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

namespace vaskel::testing {

// Watches the context menus of one view while it exists.
class ContextMenuWatch {
 public:
  explicit ContextMenuWatch(WebKitWebView* view);
  ~ContextMenuWatch();
  ContextMenuWatch(const ContextMenuWatch&) = delete;
  ContextMenuWatch& operator=(const ContextMenuWatch&) = delete;

  // How many menus WebKit has built for a right click.
  int asked() const { return asked_; }
  // The actions of the last menu as it went to the display, separators as
  // WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION; empty when the program's handler
  // let no menu open.
  const std::vector<WebKitContextMenuAction>& last_offered() const { return offered_; }

  // The labels of the items of the context menu open on the display
  // ("-" for a separator); none when no menu is open.
  static std::vector<std::string> open_menu_items();
  // Closes the open menu, if any.
  static void close_open_menu();

 private:
  // Runs as WebKit asks, before every handler of the view.
  static gboolean on_asked(GSignalInvocationHint*, guint count, const GValue* values, gpointer self);
  // Runs last, and only when no handler before it kept the menu from opening.
  static gboolean on_shown(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                           gpointer self);

  WebKitWebView* view_;
  gulong hook_ = 0;
  int asked_ = 0;
  std::vector<WebKitContextMenuAction> offered_;
};

}  // namespace vaskel::testing
