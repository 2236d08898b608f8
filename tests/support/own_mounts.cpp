/*
 * Forks children for test code and for system programs and turns the way each ended into a plain
 * result. A program that the body starts through run_program inherits the body's mount namespace,
 * so its mounts stay in there too.
 */
#include "support/own_mounts.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>

namespace vaskel::testing {

int with_own_mounts(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return kMountsSkipped;
  if (child == 0) {
    // A new namespace can still share mount events with the old one; making the whole tree private
    // stops them from spreading back.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      _exit(kMountsSkipped);
    }
    int status = 1;
    try {
      status = body();
    } catch (const std::exception& error) {
      std::cerr << error.what() << '\n';
    }
    // _exit skips the exit handlers and static destructors copied from the parent, which must run
    // there alone.
    _exit(status);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
  return WEXITSTATUS(status);
}

bool run_program(std::vector<std::string> arguments) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int quiet = open("/dev/null", O_WRONLY);
    // 126 and 127 both reach the caller as false.
    if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0) _exit(126);
    setenv("PATH", "/usr/sbin:/sbin:/usr/bin:/bin", 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vaskel::testing
