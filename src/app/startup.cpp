/*
 * Builds the application context on a separate thread with a large fixed stack, then hands it to
 * the shell on the calling thread. The two threads share one ContextThread on the caller's stack,
 * and the join comes before the caller reads it, so no lock is needed. A failure that is caught or
 * returned at any stage is printed to stderr and ends the process with code 101.
 */
#include "app/startup.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <source_location>
#include <string>

#include <pthread.h>

#include "app/command_table.hpp"
#include "shell/product_assets.hpp"
#include "shell/shell_run.hpp"

namespace vaskel::app {

namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

// The source file below the project's src/ folder: the last src/ of the
// path, as the checkout itself may lie in a folder called src.
const char* source_file(const char* path) {
  const char* below = nullptr;
  // Searching on from at + 1 reaches the last match: /home/src/vaskel/src/app/startup.cpp becomes
  // src/app/startup.cpp. A path without /src/ comes back whole.
  for (const char* at = std::strstr(path, "/src/"); at != nullptr; at = std::strstr(at + 1, "/src/")) {
    below = at;
  }
  return below == nullptr ? path : below + 1;
}

// Message and where it was raised, one line, then exit code 101. Nothing
// else runs: no destructor, no handler.
[[noreturn]] void fatal(const std::string& message,
                        std::source_location where = std::source_location::current()) {
  std::fprintf(stderr, "Vaskel: fatal error at %s:%u: %s\n", source_file(where.file_name()),
               static_cast<unsigned>(where.line()), message.c_str());
  // _Exit need not flush open streams, so the line is pushed out first.
  std::fflush(stderr);
  std::_Exit(101);
}

struct ContextThread {
  const BuildContext* build;
  std::optional<shell::EmbeddedAssetTable> assets;
  std::optional<shell::ApplicationContext> context;
  std::string failure;
};

void* build_on_context_thread(void* data) {
  auto& job = *static_cast<ContextThread*>(data);
  pthread_setname_np(pthread_self(), "vaskel-context");
  // An exception leaving a thread's start function would terminate the process, so it becomes text
  // that start_up prints after the join.
  try {
    job.context.emplace((*job.build)(std::move(*job.assets)));
  } catch (const std::exception& error) {
    job.failure = error.what();
  } catch (...) {
    job.failure = "unknown failure";
  }
  // Also covers an exception whose what() is empty, so the report still has a reason.
  if (!job.context && job.failure.empty()) job.failure = "no context was built";
  return nullptr;
}

}  // namespace

void start_up(shell::EmbeddedAssetTable assets, const BuildContext& build_context,
              const RunShell& run_shell) {
  ContextThread job{&build_context, std::move(assets), std::nullopt, {}};

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int code = pthread_attr_setstacksize(&attributes, kContextStackSize);
  pthread_t thread{};
  // The pthread calls return their error number instead of setting errno, so code feeds strerror
  // directly. A refused stack size skips the creation.
  if (code == 0) code = pthread_create(&thread, &attributes, build_on_context_thread, &job);
  pthread_attr_destroy(&attributes);
  if (code != 0) {
    fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(code));
  }
  pthread_join(thread, nullptr);

  if (!job.context) {
    std::fprintf(stderr, "Vaskel: the generated application context failed during creation: %s\n",
                 job.failure.c_str());
    std::fflush(stderr);
    std::_Exit(101);
  }

  if (auto ran = run_shell(std::move(*job.context)); !ran) {
    fatal("error while running Vaskel: " + ran.error().message);
  }
}

void run() {
  start_up(
      shell::product_assets(),
      [](shell::EmbeddedAssetTable assets) { return shell::build_app_context(std::move(assets)); },
      [](shell::ApplicationContext context) {
        return shell::run_shell(std::move(context), command_table());
      });
}

}  // namespace vaskel::app
