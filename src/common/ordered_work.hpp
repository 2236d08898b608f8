// Units of work numbered 0, 1, 2, ... that a few helper threads run ahead
// of the caller, who takes each unit in number order. Each unit is begun in
// number order, one at a time (the place for what must happen in sequence,
// such as stepping a statement or numbering what is new), then worked on in
// parallel. Each unit has one of `slots` places, which are reused: a
// unit's place and buffers serve a later unit once the caller asks for the
// unit after it. So at most `slots` units are begun and not yet given up:
// the one the caller holds, or else the one it takes next, and at most
// `slots - 1` after it. The caller begins or works on the unit it waits
// for itself when no helper has yet, and works on later units begun while
// a helper has its own.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vaskel {

template <class Unit>
class OrderedWork {
 public:
  struct Steps {
    // Fills unit `number`; false when there is none (the end): no later
    // unit is begun.
    std::function<bool(std::size_t number, Unit& unit)> begin;
    // Works on a unit begun. `worker` names the thread (0 to `helpers`, the
    // caller's being `helpers`), for scratch of its own.
    std::function<void(Unit& unit, std::size_t worker)> work;
  };

  // With no helpers every unit is run inside take().
  OrderedWork(std::size_t helpers, std::size_t slots, Steps steps)
      : steps_(std::move(steps)), helpers_(helpers), slots_(std::max<std::size_t>(slots, 1)) {
    threads_.reserve(helpers);
    for (std::size_t worker = 0; worker < helpers; ++worker) threads_.emplace_back([this, worker] { help(worker); });
  }
  // Units not yet begun never are; the helpers finish the step they are in.
  ~OrderedWork() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    can_begin_.notify_all();
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The next unit, once worked on, or null after the last; valid until the
  // next call. What a step threw for it is thrown here, and no unit after
  // it is taken.
  Unit* take() {
    std::unique_lock lock(mutex_);
    released_ = taken_;  // the unit taken before: its place may be reused
    can_begin_.notify_one();
    const std::size_t number = taken_;
    Slot& slot = slot_of(number);
    for (;;) {
      if (number >= end_) return nullptr;
      if (slot.number == number && slot.done) break;
      if (next_ == number && !beginning_) {
        begin_next(lock);
      } else if (const auto waiting = std::find(ready_.begin(), ready_.end(), number); waiting != ready_.end()) {
        ready_.erase(waiting);
        work_on(lock, number, helpers_);
      } else if (!ready_.empty() && !stopping_) {
        // A helper has the unit: rather than wait idle, the caller works on
        // a later one, which with one or two helpers is a core's worth.
        const std::size_t later = ready_.front();
        ready_.pop_front();
        work_on(lock, later, helpers_);
      } else {
        done_.wait(lock);
      }
    }
    ++taken_;
    if (slot.failure) std::rethrow_exception(slot.failure);
    return &slot.unit;
  }

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  struct Slot {
    Unit unit;
    std::size_t number = kNone;  // of the unit it holds
    bool done = false;
    std::exception_ptr failure;
  };

  Slot& slot_of(std::size_t number) { return places_[number % slots_]; }

  bool may_begin() const { return !beginning_ && next_ < end_ && next_ < released_ + slots_; }

  // Begins the next unit, the lock released meanwhile; once begun it waits
  // for a worker.
  void begin_next(std::unique_lock<std::mutex>& lock) {
    const std::size_t number = next_++;
    beginning_ = true;
    Slot& slot = slot_of(number);
    slot.number = number;
    slot.done = false;
    slot.failure = nullptr;
    lock.unlock();
    bool exists = false;
    std::exception_ptr failure;
    try {
      exists = steps_.begin(number, slot.unit);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    beginning_ = false;
    if (exists) {
      ready_.push_back(number);
      if (number == taken_) done_.notify_all();  // the caller may work on it rather than wait
    } else {
      end_ = std::min(end_, failure ? number + 1 : number);
      slot.number = failure ? number : kNone;  // no unit: nothing to take
      slot.failure = failure;
      slot.done = true;
      done_.notify_all();
    }
    can_begin_.notify_one();
  }

  // Works on a unit begun, the lock released meanwhile.
  void work_on(std::unique_lock<std::mutex>& lock, std::size_t number, std::size_t worker) {
    Slot& slot = slot_of(number);
    std::exception_ptr failure;
    if (!stopping_) {
      lock.unlock();
      try {
        steps_.work(slot.unit, worker);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
    }
    if (failure) end_ = std::min(end_, number + 1);
    slot.failure = failure;
    slot.done = true;
    done_.notify_all();
  }

  // A helper begins the next unit whenever it may, so that the thread that
  // has just begun one goes straight on to the next (stepping a statement
  // without a pause), and otherwise works on a unit begun.
  void help(std::size_t worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
      can_begin_.wait(lock, [&] { return stopping_ || may_begin() || !ready_.empty(); });
      if (stopping_) return;
      if (may_begin()) {
        begin_next(lock);
      } else {
        const std::size_t number = ready_.front();
        ready_.pop_front();
        work_on(lock, number, worker);
      }
    }
  }

  const Steps steps_;
  const std::size_t helpers_;
  const std::size_t slots_;
  std::vector<Slot> places_ = std::vector<Slot>(slots_);
  std::mutex mutex_;
  std::condition_variable can_begin_;  // the helpers wait here, for a unit to begin or work on
  std::condition_variable done_;       // the caller waits here
  std::size_t next_ = 0;               // the number of the next unit to begin
  std::size_t taken_ = 0;              // units handed to the caller
  std::size_t released_ = 0;           // units whose places may be reused
  std::size_t end_ = kNone;            // the first number past the last unit, once known
  std::deque<std::size_t> ready_;      // units begun that no thread works on yet
  bool beginning_ = false;             // one unit is begun at a time, in order
  bool stopping_ = false;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

}  // namespace vaskel
