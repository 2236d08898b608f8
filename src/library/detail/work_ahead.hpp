// Jobs that a few threads work on ahead of the caller, who takes each
// result when it needs it: a catalog load hands its file checks to them
// and goes on reading records, so that the slow part runs in parallel while
// everything that depends on the order stays on the caller's thread.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vaskel::library::detail {

template <class Value>
class WorkAhead {
 public:
  // `helpers` threads besides the caller; with none, every job runs in the
  // caller's wait().
  explicit WorkAhead(std::size_t helpers) {
    threads_.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) threads_.emplace_back([this] { help(); });
  }
  // Jobs not yet started are dropped; the helpers finish their current one.
  ~WorkAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    threads_.clear();
  }
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;

  // Queues a job; its ticket names its result.
  std::size_t add(std::function<Value()> job) {
    std::size_t ticket = 0;
    {
      const std::lock_guard lock(mutex_);
      ticket = slots_.size();
      slots_.push_back({std::move(job), std::nullopt});
    }
    queued_.notify_one();
    return ticket;
  }

  // The job's result, once it is done (what it threw is thrown here); the
  // caller runs a job that no helper has started yet itself rather than
  // wait for one.
  Value& wait(std::size_t ticket) {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[ticket];
    if (slot.job) {
      run(slot, lock);
    } else {
      done_.wait(lock, [&] { return slot.done(); });
    }
    if (slot.failure) std::rethrow_exception(slot.failure);
    return *slot.value;
  }

 private:
  struct Slot {
    std::function<Value()> job;  // empty once taken
    std::optional<Value> value;  // set once done
    std::exception_ptr failure;  // or this
    bool done() const { return value || failure; }
  };

  // Takes the slot's job and runs it without the lock.
  void run(Slot& slot, std::unique_lock<std::mutex>& lock) {
    std::function<Value()> job = std::move(slot.job);
    slot.job = nullptr;
    lock.unlock();
    std::optional<Value> value;
    std::exception_ptr failure;
    try {
      value.emplace(job());
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    slot.value = std::move(value);
    slot.failure = failure;
    done_.notify_all();
  }

  void help() {
    std::unique_lock lock(mutex_);
    for (;;) {
      queued_.wait(lock, [&] { return stopping_ || next_ < slots_.size(); });
      if (stopping_) return;
      Slot& slot = slots_[next_++];
      if (slot.job) run(slot, lock);
    }
  }

  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable done_;
  std::deque<Slot> slots_;  // a deque: slots stay where they are as more come
  std::size_t next_ = 0;    // the first slot no helper has looked at
  bool stopping_ = false;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

// Helpers for file checks: the machine's cores beside the caller, at most
// seven, since a drive serves only so many requests at once.
inline std::size_t file_check_helpers() {
  const std::size_t cores = std::max<unsigned>(1, std::thread::hardware_concurrency());
  return std::min<std::size_t>(cores, 8) - 1;
}

}  // namespace vaskel::library::detail
