// The desktop shell's run: the main window and the GTK main loop.
#pragma once

#include <span>

#include "app/command.hpp"
#include "common/result.hpp"
#include "shell/app_context.hpp"

namespace vaskel::shell {

// Opens the main window from `context`, with `table` as the page's
// commands, and runs the main loop on the calling thread until the window
// is closed; then ends the process with exit code 0. Returns only when it
// cannot start: no display can be opened.
Result<void> run_shell(ApplicationContext context, std::span<const app::Command> table);

}  // namespace vaskel::shell
