#include "shell/shell_run.hpp"

#include <cstdio>

#include <unistd.h>

#include <gtk/gtk.h>

#include "shell/main_window.hpp"

namespace vaskel::shell {

Result<void> run_shell(ApplicationContext context, std::span<const app::Command> table) {
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
  // Both live until the process ends.
  auto* kept = new ApplicationContext(std::move(context));
  auto* window = new MainWindow(*kept, table);
  g_signal_connect(window->window(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  window->show();
  gtk_main();
  // The window closed only once no command was running. Ending here,
  // without destructors, keeps teardown from racing a thread that still
  // waits on the main loop.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

}  // namespace vaskel::shell
