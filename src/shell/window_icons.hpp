// The window icon: named as the desktop entry names it, and in several
// sizes compiled into the program.
#pragma once

#include <gtk/gtk.h>

namespace vaskel::shell {

// Gives `window` the icon name of the desktop entry and the icon images; an
// image that cannot be decoded is left out and nothing is reported: a
// window without icon still works.
void set_window_icons(GtkWindow* window);

}  // namespace vaskel::shell
