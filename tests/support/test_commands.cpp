/*
 * Holds a constant table of commands whose handlers read their parameters from Arguments and
 * return an Answer, either a JSON value or a failure. Some also reach outward first, through a
 * channel, the application or the host's dialogs. Replies that carry thread_label() let a test
 * tell which thread ran the handler.
 */
#include "support/test_commands.hpp"

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

namespace vaskel::testing {

namespace {

using app::Answer;
using app::Arguments;
using app::Command;
using app::CommandMode;

// Serves both test_sleep and test_async_sleep, so the two differ in nothing but name and mode, and
// the label shows where each ran.
Answer sleep_for(Arguments& args) {
  const std::int64_t ms = args.read_integer("ms");
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return OrderedJson{{"slept", ms}, {"thread", thread_label()}};
}

constexpr Command kTestCommands[] = {
    {"test_echo", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       return OrderedJson{{"text", args.read_string("text")}, {"thread", thread_label()}};
     }},
    {"test_fail", CommandMode::Sync,
     [](Arguments& args) -> Answer { return fail("Test failure: " + args.read_string("reason")); }},
    {"test_progress", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const std::int64_t count = args.read_integer("count");
       const auto progress = args.read_channel("onProgress");
       // Steps start at 1: a count of 3 sends 1, 2 and 3. A count of 0 or less sends nothing and
       // is still answered with that count.
       for (std::int64_t step = 1; step <= count; ++step) {
         progress->send(compact_json(OrderedJson{{"step", step}}));
       }
       return OrderedJson{{"sent", count}};
     }},
    {"test_emit", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const std::string text = args.read_string("text");
       args.application().emit("vaskel://test-event", compact_json(OrderedJson{{"text", text}}));
       return OrderedJson(nullptr);
     }},
    {"test_sleep", CommandMode::Sync, sleep_for},
    {"test_async_sleep", CommandMode::Async, sleep_for},
    {"test_dialog", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       platform::DialogRequest request;
       request.kind = platform::DialogKind::OpenFile;
       request.title = args.read_string("title");
       request.filter = platform::FileFilter{"TXT", "txt"};
       const auto chosen = args.host().dialogs().show(request);
       // A dialog that yields no path is answered with null, which is a success and not a failure.
       return chosen ? OrderedJson(chosen->string()) : OrderedJson(nullptr);
     }},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const app::Command> test_command_table() { return kTestCommands; }

std::string thread_label() {
  std::ostringstream label;
  label << std::this_thread::get_id();
  return label.str();
}

}  // namespace vaskel::testing
