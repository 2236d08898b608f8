// The one way work reaches the GLib main loop from any thread.
#pragma once

#include <functional>

namespace vaskel::shell {

// Runs `task` on the thread that runs the default main context: at once
// when called from inside that loop, else queued behind what was posted
// before, whichever thread posts. GLib owns the closure and frees it, run
// or not.
void post_main(std::function<void()> task);

}  // namespace vaskel::shell
