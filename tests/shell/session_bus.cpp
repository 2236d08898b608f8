/*
 * Launches a dbus-daemon on the first call, publishes its address in the environment and arranges
 * for its end at exit.
 */
#include "shell/session_bus.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace vaskel::testing {

bool own_session_bus() {
  // The initialiser runs once, and later calls repeat its outcome, a failure included.
  static const bool started = [] {
    FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (daemon == nullptr) return false;
    char address[512] = {};
    char pid[32] = {};
    // The address is read first and the process id second, each from a line of its own.
    const bool read = std::fgets(address, sizeof address, daemon) != nullptr &&
                      std::fgets(pid, sizeof pid, daemon) != nullptr;
    if (pclose(daemon) != 0 || !read) return false;
    std::string text = address;
    text.erase(text.find_last_not_of('\n') + 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", text.c_str(), 1);
    // Static, because the handler given to atexit cannot capture anything.
    static const pid_t daemon_pid = static_cast<pid_t>(std::atol(pid));
    std::atexit([] { kill(daemon_pid, SIGTERM); });
    return true;
  }();
  return started;
}

}  // namespace vaskel::testing
