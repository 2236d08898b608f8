// Pictures of the test display as the X server has it, popups and dialogs
// above a window included: for tests that look at what is shown, and
// saved for people to look at afterwards.
#pragma once

#include <string>

#include <gtk/gtk.h>

namespace vaskel::testing {

// What the display shows where `widget`'s window lies; null while it is not
// on screen. The caller owns the picture.
GdkPixbuf* picture_of(GtkWidget* widget);
// The whole display.
GdkPixbuf* picture_of_screen();

// Saves `picture` as a PNG named `name` in the build's test-artifacts
// folder, when the build folder is known (VASKEL_BUILD_DIR, set by CTest).
void save_picture(GdkPixbuf* picture, const std::string& name);

// The share of pixels brighter than mid grey: near 1 for GTK's light
// window or a white view, a few hundredths for the dark page with its text.
double light_share(GdkPixbuf* picture);

}  // namespace vaskel::testing
