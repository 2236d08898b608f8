/*
 * Trims WebKit's proposed context menu in place just before it opens. The signal handler first
 * asks the hit test whether the click fell on editable content, then one pass over the items sorts
 * them through is_edit_action, and a menu left empty is suppressed. No state outlives a call, so
 * views can share the handler.
 */
#include "shell/context_menus.hpp"

#include <vector>

namespace vaskel::shell {

namespace {

// Drops every item that does not edit, and the separators that would then
// lead, trail or stand twice; items are collected first, since removing
// them changes the list being walked.
void keep_edit_actions(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> dropped;
  WebKitContextMenuItem* open_separator = nullptr;
  bool any_kept = false;
  for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr; entry = entry->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    if (webkit_context_menu_item_is_separator(item)) {
      // A separator stays only provisionally: with Cut, separator, Reload, separator, Select All,
      // the first one is kept, Reload goes, and the second goes because the first is still open.
      if (!any_kept || open_separator != nullptr) {
        dropped.push_back(item);
      } else {
        open_separator = item;
      }
    } else if (is_edit_action(webkit_context_menu_item_get_stock_action(item))) {
      any_kept = true;
      open_separator = nullptr;
    } else {
      dropped.push_back(item);
    }
  }
  // Still open here means that no kept item followed it, so it would trail.
  if (open_separator != nullptr) dropped.push_back(open_separator);
  for (WebKitContextMenuItem* item : dropped) webkit_context_menu_remove(menu, item);
}

// True stops the menu from opening.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer) {
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;
  keep_edit_actions(menu);
  return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace

bool is_edit_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
      return true;
    // Custom items land here too: an action missing from the list above is dropped from the menu,
    // so a new edit action must be added there to show.
    default:
      return false;
  }
}

void offer_only_edit_actions(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace vaskel::shell
