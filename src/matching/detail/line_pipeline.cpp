/*
 * Worker threads claim line indexes from a shared counter and store each line's outcome or
 * exception in its own slot under one mutex. The taking thread sleeps until its line's slot is
 * filled, then moves the outcome out.
 */
#include "matching/detail/line_pipeline.hpp"

namespace vaskel::matching::detail {

LinePipeline::LinePipeline(std::size_t line_count, std::size_t workers, Work work)
    : work_(std::move(work)) {
  if (workers <= 1) return;
  // Both vectors reach full size before a thread starts, because workers read size() without the
  // lock.
  outcomes_.resize(line_count);
  failures_.resize(line_count);
  threads_.reserve(workers);
  for (std::size_t worker = 0; worker < workers; ++worker) {
    threads_.emplace_back([this, worker] { run(worker); });
  }
}

LinePipeline::~LinePipeline() { stopping_ = true; }

void LinePipeline::run(std::size_t worker) {
  while (!stopping_) {
    const std::size_t line = next_++;
    if (line >= outcomes_.size()) return;
    std::optional<LineOutcome> outcome;
    std::exception_ptr failure;
    try {
      outcome = work_(line, worker);
    } catch (...) {
      failure = std::current_exception();
      stopping_ = true;
    }
    {
      const std::lock_guard lock(mutex_);
      outcomes_[line] = std::move(outcome);
      failures_[line] = failure;
    }
    done_.notify_all();
  }
}

LineOutcome LinePipeline::take(std::size_t line) {
  if (threads_.empty()) return work_(line, 0);
  std::unique_lock lock(mutex_);
  // Every earlier line was handed out before this one, so it is being
  // matched or done; a failure stops only lines after it.
  done_.wait(lock, [&] { return outcomes_[line] || failures_[line]; });
  if (failures_[line]) std::rethrow_exception(failures_[line]);
  LineOutcome outcome = std::move(*outcomes_[line]);
  // Frees the emptied slot now; a second take of this line would wait forever.
  outcomes_[line].reset();
  return outcome;
}

}  // namespace vaskel::matching::detail
