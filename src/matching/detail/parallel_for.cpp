#include "matching/detail/parallel_for.hpp"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vaskel::matching::detail {

void parallel_for(std::size_t count, std::size_t workers,
                  const std::function<void(std::size_t begin, std::size_t end)>& body) {
  const std::size_t threads = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1));
  if (threads == 1) {
    if (count > 0) body(0, count);
    return;
  }
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto run_slice = [&](std::size_t slice) {
    try {
      body(count * slice / threads, count * (slice + 1) / threads);
    } catch (...) {
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t slice = 1; slice < threads; ++slice) helpers.emplace_back(run_slice, slice);
    run_slice(0);
  }
  if (failure) std::rethrow_exception(failure);
}

std::size_t default_worker_count() {
  // The cores this process may run on (taskset, cpusets), not all of the
  // machine's: more threads than cores only wait for each other.
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (sched_getaffinity(0, sizeof usable, &usable) == 0) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(CPU_COUNT(&usable)));
  }
  return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

}  // namespace vaskel::matching::detail
