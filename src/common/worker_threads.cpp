/*
 * Counts the cores in the process's affinity mask, or the machine's if that call fails.
 */
#include "common/worker_threads.hpp"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace vaskel {

std::size_t usable_cores() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (sched_getaffinity(0, sizeof usable, &usable) == 0) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(CPU_COUNT(&usable)));
  }
  // May report 0 when unknown; helper_threads() subtracts 1, which would wrap around.
  return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

}  // namespace vaskel
