// The one entry point of the page into the backend: matches a call's name
// against the command table, reads its arguments and answers it.
#pragma once

#include <span>

#include "app/call.hpp"
#include "app/command.hpp"
#include "app/host.hpp"

namespace vaskel::app {

// Runs `call` when `table` holds its name (exact bytes, case-sensitive) and
// answers it: synchronous commands before returning, asynchronous ones from
// a task spawned on the host. Returns false, leaving the call unanswered,
// when no command has that name.
bool invoke_handler(std::span<const Command> table, Host& host, Call& call);

// What every host calls for a call from the page: the product's command
// table, and "Command {} not found" for a name outside it.
void dispatch(Host& host, Call call);
void dispatch(std::span<const Command> table, Host& host, Call call);

}  // namespace vaskel::app
