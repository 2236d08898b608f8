// Start-up: builds the application context on a thread of its own and
// hands it, with the product's command table, to the desktop shell, which
// runs until the window closes.
#pragma once

#include <functional>

#include "common/result.hpp"
#include "shell/app_context.hpp"

namespace vaskel::shell {

// The whole of the program's start: the embedded assets, the context built
// on an 8 MiB thread, then the shell with the product's commands. Returns
// only if the shell comes back without error; every failure ends the
// process with exit code 101 and one line on the error output, the
// message alone, as a user reads it.
void run();

// The steps of run(), for tests: `build_context` runs on the context
// thread (a throw is the context failure), `run_shell` on the calling
// thread after that thread has ended.
using BuildContext = std::function<ApplicationContext(EmbeddedAssetTable)>;
using RunShell = std::function<Result<void>(ApplicationContext)>;
void start_up(EmbeddedAssetTable assets, const BuildContext& build_context,
              const RunShell& run_shell);

}  // namespace vaskel::shell
