// A command table for the tests of the hosts themselves (the desktop shell,
// the loopback test bridge, the page bridge): commands that resolve,
// reject, send channel messages, emit an event, take their time or open a
// dialog. Never part of the product's table.
#pragma once

#include <span>
#include <string>

#include "app/command.hpp"

namespace vaskel::testing {

// test_echo {text} -> {"text", "thread"}: the thread it ran on, as
//   thread_label() gives it
// test_fail {reason} -> rejected with "Test failure: <reason>"
// test_progress {count, onProgress} -> sends {"step": 1..count}, then
//   {"sent": count}
// test_emit {text} -> emits "vaskel://test-event" {"text"}, then null
// test_sleep {ms} (synchronous) and test_async_sleep {ms} (asynchronous)
//   -> sleep, then {"slept": ms, "thread"}
// test_dialog {title} -> an open-file dialog; the chosen path or null
std::span<const app::Command> test_command_table();

// A text naming the calling thread, equal for equal threads.
std::string thread_label();

}  // namespace vaskel::testing
