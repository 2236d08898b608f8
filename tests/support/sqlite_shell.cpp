/*
 * Runs the sqlite3 shell in a child process, gathers what it prints through a pipe and then
 * collects its exit status. A separate function filters the record locks on a file down to those
 * of this process, and PrintTo makes them readable in test messages.
 */
#include "support/sqlite_shell.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "library/file_identity.hpp"

extern char** environ;

namespace vaskel::platform {

// GoogleTest finds this by argument-dependent lookup, so it must stay in FileLock's namespace.
void PrintTo(const FileLock& lock, std::ostream* out) {
  *out << lock.kind << (lock.exclusive ? " WRITE" : " READ") << " pid " << lock.pid << " bytes " << lock.start << '-';
  if (lock.end) {
    *out << *lock.end;
  } else {
    *out << "EOF";
  }
}

}  // namespace vaskel::platform

namespace vaskel::testing {

ShellRun run_sqlite_shell(const std::filesystem::path& database, std::string_view sql) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, channel[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, channel[0]);
  std::string program = "sqlite3";
  std::string batch = "-batch";
  std::string name = database.string();
  std::string text(sql);
  char* arguments[] = {program.data(), batch.data(), name.data(), text.data(), nullptr};
  pid_t child = -1;
  // posix_spawnp searches PATH and returns its error number directly, not through errno.
  const int spawned = ::posix_spawnp(&child, "sqlite3", &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(channel[1]);
  if (spawned != 0) {
    ::close(channel[0]);
    throw std::runtime_error("cannot run sqlite3");
  }
  ShellRun run;
  char buffer[4096];
  // Reads to the end before waiting: a child with more output than the pipe holds would block, and
  // waitpid would never return. The end arrives only because the parent has closed its own copy of
  // the write end.
  for (;;) {
    const ssize_t count = ::read(channel[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal leaves the status at -1.
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

std::vector<platform::FileLock> own_locks_on(const std::filesystem::path& path) {
  const auto file = library::identify_file(path);
  const auto all = file ? platform::own_locks_on_open_file(file->device, file->inode) : std::nullopt;
  // A file that cannot be identified and a missing lock list both look like a file without locks
  // to the caller.
  if (!all) return {};
  std::vector<platform::FileLock> own;
  for (const platform::FileLock& lock : *all) {
    if (lock.own()) own.push_back(lock);
  }
  return own;
}

}  // namespace vaskel::testing
