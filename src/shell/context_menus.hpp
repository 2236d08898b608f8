// What a right click offers in the program's web views. WebKit's own menu
// is a browser's: Back, Forward, Stop and Reload, and a reload throws away
// the open library, a half-done import or its report without a word.
#pragma once

#include <webkit2/webkit2.h>

namespace vaskel::shell {

// Connects the handler to `view`: in a text field the menu keeps WebKit's
// edit actions (cut, copy, paste, select all and their kin) and nothing
// else; anywhere else no menu opens. Main thread.
void offer_only_edit_actions(WebKitWebView* view);

// Whether `action` edits the text of a field: what the menu of a text
// field keeps.
bool is_edit_action(WebKitContextMenuAction action);

}  // namespace vaskel::shell
