// Lines matched ahead on worker threads while the calling thread takes the
// outcomes in line order, so that everything that depends on the order
// (planned tracks, duplicates, progress reports) stays on one thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "matching/detail/line_matcher.hpp"

namespace vaskel::matching::detail {

class LinePipeline {
 public:
  // `worker` names the thread's slot (0 to workers - 1), for its scratch.
  using Work = std::function<LineOutcome(std::size_t line, std::size_t worker)>;

  // With one worker every line is matched inside take(), on the calling
  // thread.
  LinePipeline(std::size_t line_count, std::size_t workers, Work work);
  // Stops the workers after their current line and joins them.
  ~LinePipeline();
  LinePipeline(const LinePipeline&) = delete;
  LinePipeline& operator=(const LinePipeline&) = delete;

  // The outcome of `line`, waiting for it; lines are taken in order, each
  // once. A worker's exception is rethrown for its line.
  LineOutcome take(std::size_t line);

 private:
  void run(std::size_t worker);

  Work work_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<std::optional<LineOutcome>> outcomes_;
  std::vector<std::exception_ptr> failures_;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

}  // namespace vaskel::matching::detail
