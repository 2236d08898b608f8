// Each thread's time running, waiting for a core and blocked (asleep,
// waiting for another thread or the disk) while a piece of work runs,
// sampled from /proc/self/task/*/schedstat every few milliseconds, so that
// threads that end during the work are seen up to their last sample.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace vaskel::bench {

struct ThreadTime {
  long id = 0;
  double born = 0;     // seconds after the start: the sample before the one that first saw it
  double lived = 0;    // seconds from then to its last sample
  double ran = 0;      // seconds on a core
  double queued = 0;   // seconds runnable, waiting for a core
  double blocked() const { return lived - ran - queued; }
};

class ThreadTimes {
 public:
  ThreadTimes();  // starts sampling
  ~ThreadTimes();
  ThreadTimes(const ThreadTimes&) = delete;
  ThreadTimes& operator=(const ThreadTimes&) = delete;

  // Stops sampling; the threads in the order first seen, this process's
  // calling thread first.
  std::vector<ThreadTime> stop();

 private:
  void sample();

  std::atomic<bool> stopping_{false};
  std::vector<ThreadTime> threads_;
  std::vector<std::pair<double, double>> first_;  // ran and queued at the first sample, per thread
  std::thread sampler_;
};

}  // namespace vaskel::bench
