/*
 * Forks spinning children, then kills them all before waiting for any.
 */
#include "support/busy_load.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vaskel::bench {

BusyLoad::BusyLoad(int processes) {
  for (int i = 0; i < processes; ++i) {
    const pid_t child = ::fork();
    if (child == 0) {
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
    // A failed fork's -1 is left out: kill(-1) would signal every process it may.
    if (child > 0) children_.push_back(child);
  }
}

BusyLoad::~BusyLoad() {
  for (const pid_t child : children_) ::kill(child, SIGKILL);
  for (const pid_t child : children_) ::waitpid(child, nullptr, 0);
}

}  // namespace vaskel::bench
