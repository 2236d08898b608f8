/*
 * Finds a command by name, runs it and turns its outcome into a reply. dispatch passes the call to
 * invoke_handler, which uses run_and_answer on the calling thread for a synchronous command and
 * inside a task spawned on the host otherwise.
 */
#include "app/dispatcher.hpp"

#include <algorithm>
#include <exception>
#include <memory>

#include "app/command_table.hpp"
#include "common/fill.hpp"

namespace vaskel::app {

namespace {

// Reads, runs and answers; whatever happens inside, the call is answered.
void run_and_answer(const Command& command, Host& host, Call& call) {
  try {
    Arguments args(command.name, call.args, host);
    Answer answer = command.run(args);
    if (answer) {
      call.reply.resolve(std::move(answer).text());
    } else {
      call.reply.reject(answer.error().message);
    }
  } catch (const ArgumentError& error) {
    // An argument error reaches the page in its own words, without the "failed unexpectedly"
    // wrapping used below.
    call.reply.reject(error.what());
  } catch (const std::exception& error) {
    call.reply.reject(fill_in("Command {} failed unexpectedly: {}", command.name, error.what()));
  } catch (...) {
    call.reply.reject(fill_in("Command {} failed unexpectedly.", command.name));
  }
}

}  // namespace

bool invoke_handler(std::span<const Command> table, Host& host, Call& call) {
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const Command& c) { return c.name == call.command; });
  if (found == table.end()) return false;
  const Command& command = *found;
  if (command.mode == CommandMode::Sync) {
    run_and_answer(command, host, call);
    return true;
  }
  // std::function needs a copyable callable; the call itself is move-only.
  auto moved = std::make_shared<Call>(std::move(call));
  // The task can outlive this frame and holds command and host by reference, so the table's
  // storage and the host must last until it has run.
  host.spawn([&command, &host, moved] { run_and_answer(command, host, *moved); });
  return true;
}

void dispatch(std::span<const Command> table, Host& host, Call call) {
  if (!invoke_handler(table, host, call)) {
    // The call is still whole here, because invoke_handler moves from it only after a name has
    // matched.
    call.reply.reject(fill_in("Command {} not found", call.command));
  }
}

void dispatch(Host& host, Call call) { dispatch(command_table(), host, std::move(call)); }

}  // namespace vaskel::app
