/*
 * Runs start-up as a chain of steps that share one job record on the caller's stack. The context
 * thread takes the assets out of the record and leaves either a context or a failure text in it.
 * The caller reads the record only after joining that thread, then moves the context into the
 * shell.
 */
#include "shell/startup.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include <pthread.h>

#include "app/command_table.hpp"
#include "shell/product_assets.hpp"
#include "shell/shell_run.hpp"

namespace vaskel::shell {

namespace {

// 8388608 bytes; the message for a failed thread creation spells this size out, so the two change
// together.
constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

// The message on one line, then exit code 101. Nothing else runs: no
// destructor, no handler.
[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "Vaskel: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

struct ContextThread {
  const BuildContext* build;
  std::optional<EmbeddedAssetTable> assets;
  std::optional<ApplicationContext> context;
  std::string failure;
};

void* build_on_context_thread(void* data) {
  auto& job = *static_cast<ContextThread*>(data);
  // Linux takes at most 15 characters for a thread name; this one has 14.
  pthread_setname_np(pthread_self(), "vaskel-context");
  try {
    // A throw leaves the context empty, which is how the caller recognises failure. It must be
    // caught here, since an exception leaving a thread's start function terminates the process.
    job.context.emplace((*job.build)(std::move(*job.assets)));
  } catch (const std::exception& error) {
    job.failure = error.what();
  } catch (...) {
    job.failure = "unknown failure";
  }
  // Also covers an exception whose text is empty.
  if (!job.context && job.failure.empty()) job.failure = "no context was built";
  return nullptr;
}

}  // namespace

void start_up(EmbeddedAssetTable assets, const BuildContext& build_context,
              const RunShell& run_shell) {
  ContextThread job{&build_context, std::move(assets), std::nullopt, {}};

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int code = pthread_attr_setstacksize(&attributes, kContextStackSize);
  pthread_t thread{};
  if (code == 0) code = pthread_create(&thread, &attributes, build_on_context_thread, &job);
  pthread_attr_destroy(&attributes);
  // The pthread calls return their error number instead of setting errno, so the code itself goes
  // to strerror.
  if (code != 0) {
    fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(code));
  }
  pthread_join(thread, nullptr);

  if (!job.context) fatal("the generated application context failed during creation: " + job.failure);

  if (auto ran = run_shell(std::move(*job.context)); !ran) {
    fatal("error while running Vaskel: " + ran.error().message);
  }
}

void run() {
  start_up(
      product_assets(),
      [](EmbeddedAssetTable assets) { return build_app_context(std::move(assets)); },
      [](ApplicationContext context) { return run_shell(std::move(context), app::command_table()); });
}

}  // namespace vaskel::shell
