// Texts whose work (a file check, a tag read) runs on the few helpers of a
// WorkAhead, handed over in batches so that the threads meet once per batch
// rather than once per text, and each result taken by its place when the
// caller's walk reaches it. A batch still being filled is handed over as
// soon as one of its results is asked for.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "library/detail/work_ahead.hpp"

namespace vaskel::library::detail {

// Where one text's result will be: its batch, and its place in it.
struct WorkPlace {
  std::size_t batch = 0;
  std::size_t index = 0;
};

template <class Output>
class BatchedWork {
 public:
  // `work` runs on the helpers, for one text at a time.
  BatchedWork(std::size_t per_batch, std::function<Output(const std::string&)> work)
      : per_batch_(per_batch), work_(std::move(work)) {}
  BatchedWork(const BatchedWork&) = delete;
  BatchedWork& operator=(const BatchedWork&) = delete;

  WorkPlace add(std::string text) {
    const WorkPlace place{handed_, filling_.size()};
    filling_.push_back(std::move(text));
    if (filling_.size() == per_batch_) hand_over();
    return place;
  }

  // Hands over what has been added so far.
  void start_filled() {
    if (!filling_.empty()) hand_over();
  }

  // The result at `place`, waiting for it as needed. Most callers ask for
  // the results of one batch after another, so the last batch is kept at
  // hand.
  Output& result(const WorkPlace& place) {
    if (place.batch != last_batch_) {
      if (place.batch == handed_) hand_over();
      last_ = &ahead_.wait(place.batch);
      last_batch_ = place.batch;
    }
    return (*last_)[place.index];
  }

 private:
  void hand_over() {
    ahead_.add([this, texts = std::exchange(filling_, {})] {
      std::vector<Output> results;
      results.reserve(texts.size());
      for (const std::string& text : texts) results.push_back(work_(text));
      return results;
    });
    ++handed_;
  }

  const std::size_t per_batch_;
  const std::function<Output(const std::string&)> work_;
  std::vector<std::string> filling_;  // not yet handed over
  std::size_t handed_ = 0;           // the number of the batch being filled
  std::size_t last_batch_ = std::numeric_limits<std::size_t>::max();
  std::vector<Output>* last_ = nullptr;
  WorkAhead<std::vector<Output>> ahead_{file_check_helpers()};  // last: its helpers stop first
};

}  // namespace vaskel::library::detail
