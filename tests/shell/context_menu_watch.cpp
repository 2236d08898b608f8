/*
 * Follows a right click from two points of one "context-menu" emission. The emission hook counts
 * the menu and empties the list, then the handler connected after the others fills it with the
 * items left over, so a menu stopped in between leaves a raised count and an empty list. The two
 * static functions look at GTK's top-level windows instead and need no watch. The view must
 * outlive the watch, whose destructor still disconnects from it.
 */
#include "shell/context_menu_watch.hpp"

namespace vaskel::testing {

namespace {

guint context_menu_signal() { return g_signal_lookup("context-menu", WEBKIT_TYPE_WEB_VIEW); }

// WebKit shows its menus as a GtkMenu in a pop-up window of its own.
GtkMenu* open_menu() {
  GtkMenu* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  // The list is the caller's to free but its windows are not; with several menus visible, the last
  // one in the list wins.
  for (GList* window = windows; window != nullptr; window = window->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window->data));
    if (gtk_widget_get_visible(GTK_WIDGET(window->data)) && child != nullptr && GTK_IS_MENU(child)) {
      found = GTK_MENU(child);
    }
  }
  g_list_free(windows);
  return found;
}

}  // namespace

ContextMenuWatch::ContextMenuWatch(WebKitWebView* view) : view_(view) {
  hook_ = g_signal_add_emission_hook(context_menu_signal(), 0, on_asked, this, nullptr);
  g_signal_connect_after(view_, "context-menu", G_CALLBACK(on_shown), this);
}

ContextMenuWatch::~ContextMenuWatch() {
  g_signal_remove_emission_hook(context_menu_signal(), hook_);
  g_signal_handlers_disconnect_by_data(view_, this);
}

gboolean ContextMenuWatch::on_asked(GSignalInvocationHint*, guint count, const GValue* values,
                                    gpointer self) {
  auto& watch = *static_cast<ContextMenuWatch*>(self);
  // A hook belongs to the signal, not to an object, so it also runs for other web views; values[0]
  // is the view that emitted.
  if (count >= 1 && g_value_get_object(&values[0]) == watch.view_) {
    ++watch.asked_;
    watch.offered_.clear();
  }
  return TRUE;  // stays connected
}

gboolean ContextMenuWatch::on_shown(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult*, gpointer self) {
  auto& offered = static_cast<ContextMenuWatch*>(self)->offered_;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    offered.push_back(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
  }
  // FALSE leaves the menu unhandled, so WebKit goes on to show it.
  return FALSE;
}

std::vector<std::string> ContextMenuWatch::open_menu_items() {
  std::vector<std::string> labels;
  GtkMenu* menu = open_menu();
  if (menu == nullptr) return labels;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* child = children; child != nullptr; child = child->next) {
    if (!gtk_widget_get_visible(GTK_WIDGET(child->data))) continue;
    if (GTK_IS_SEPARATOR_MENU_ITEM(child->data)) {
      labels.emplace_back("-");
    } else if (GTK_IS_MENU_ITEM(child->data)) {
      const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(child->data));
      labels.emplace_back(label == nullptr ? "" : label);
    }
  }
  g_list_free(children);
  return labels;
}

void ContextMenuWatch::close_open_menu() {
  if (GtkMenu* menu = open_menu()) gtk_menu_popdown(menu);
}

}  // namespace vaskel::testing
