// Items that one thread makes and another takes, in order, a chunk at a
// time so that the two meet once per chunk rather than once per item. The
// maker waits while enough chunks are waiting; the taker waits for the next
// one. A catalog load reads its rows on one thread and settles them on
// another with this between them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vaskel::library::detail {

template <class Item>
class HandOff {
 public:
  HandOff(std::size_t chunk_size, std::size_t chunks_waiting)
      : chunk_size_(chunk_size), chunks_waiting_(chunks_waiting) {
    filling_.reserve(chunk_size_);
  }
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;

  // The maker's side. False once the taker has gone: the maker stops.
  bool give(Item item) {
    filling_.push_back(std::move(item));
    if (filling_.size() < chunk_size_) return true;
    return pass_on(false);
  }
  // Passes on what is left and ends the items; what the maker threw, when
  // given, is thrown to the taker after the last item.
  void finish(std::exception_ptr failure = nullptr) {
    failure_ = failure;
    pass_on(true);
  }

  // The taker's side: the next chunk, or none after the last.
  std::optional<std::vector<Item>> take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !chunks_.empty() || finished_; });
    if (chunks_.empty()) {
      if (failure_) std::rethrow_exception(failure_);
      return std::nullopt;
    }
    std::vector<Item> chunk = std::move(chunks_.front());
    chunks_.pop_front();
    changed_.notify_all();
    return chunk;
  }
  // The taker stops taking: the maker's next give() says so, and a maker
  // waiting for room stops waiting.
  void leave() {
    const std::lock_guard lock(mutex_);
    left_ = true;
    chunks_.clear();
    changed_.notify_all();
  }

 private:
  bool pass_on(bool last) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return left_ || chunks_.size() < chunks_waiting_; });
    if (left_) return false;
    if (!filling_.empty()) chunks_.push_back(std::exchange(filling_, {}));
    filling_.reserve(chunk_size_);
    finished_ = last;
    changed_.notify_all();
    return true;
  }

  const std::size_t chunk_size_;
  const std::size_t chunks_waiting_;
  std::vector<Item> filling_;  // the maker's own, not yet passed on
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<Item>> chunks_;
  std::exception_ptr failure_;  // set by the maker before the last pass
  bool finished_ = false;
  bool left_ = false;
};

}  // namespace vaskel::library::detail
