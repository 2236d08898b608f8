// The bytes that threads reading ahead hold between them, bounded in all:
// a reader waits for room before it takes more, and the one that is done
// with bytes gives them back. What one unit holds is never bounded alone,
// so large values make units of few rows rather than many units of large
// rows.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace vaskel {

class BytesInFlight {
 public:
  explicit BytesInFlight(std::size_t budget) : budget_(budget) {}

  // Whether fewer bytes than the budget are held.
  bool has_room() const {
    const std::lock_guard lock(mutex_);
    return held_ < budget_;
  }
  // Waits until fewer bytes than the budget are held; false once stopped,
  // when no more should be taken. Only a reader that holds nothing yet may
  // wait, and only while others hold bytes that they will give back.
  bool wait_for_room() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return stopped_ || held_ < budget_; });
    return !stopped_;
  }
  void take(std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    held_ += bytes;
  }
  void give_back(std::size_t bytes) {
    {
      const std::lock_guard lock(mutex_);
      held_ -= bytes;
    }
    room_.notify_all();
  }
  // Wakes every waiting reader for good: nothing will be given back.
  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    room_.notify_all();
  }

 private:
  const std::size_t budget_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::size_t held_ = 0;
  bool stopped_ = false;
};

}  // namespace vaskel
