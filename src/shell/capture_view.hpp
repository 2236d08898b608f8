// The web view of one capture window, with everything its page may not do
// refused. Main thread.
#pragma once

#include <gtk/gtk.h>

#include "common/result.hpp"
#include "shell/capture_windows.hpp"

namespace vaskel::shell {

// A new view (floating reference) with a web context and data of its own
// in the settings' data folder, the capture script at the start of every
// top-frame document, and a title handler that holds `titles` and forwards
// the script's messages while the view shows a page of the web player; a
// page of the web player that cannot load at all ends the capture through
// `titles` too. It has loaded nothing yet. Error: why no view was built (the network
// settings given are unusable).
Result<GtkWidget*> make_capture_view(const spotify::CaptureWindowSettings& settings,
                                     const CaptureNetwork& network, spotify::CaptureSender titles);

}  // namespace vaskel::shell
