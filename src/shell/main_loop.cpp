#include "shell/main_loop.hpp"

#include <glib.h>

namespace vaskel::shell {

namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

// Not g_main_context_invoke_full: it also runs the task at once on any
// thread that manages to acquire the context, which a worker does whenever
// the main thread is between two iterations (tests turn the loop that
// way), and GTK and WebKit must never be called from a worker.
void post_main(std::function<void()> task) {
  GMainContext* context = g_main_context_default();
  if (g_main_context_is_owner(context)) {
    task();
    return;
  }
  // Idle sources of one priority run in the order they were attached.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_task, new Task(std::move(task)), free_task);
  g_source_attach(source, context);
  g_source_unref(source);
}

}  // namespace vaskel::shell
