#include "support/thread_times.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace vaskel::bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kEvery = std::chrono::milliseconds(2);

long this_thread_id() { return static_cast<long>(::syscall(SYS_gettid)); }

}  // namespace

ThreadTimes::ThreadTimes() {
  const long caller = this_thread_id();
  threads_.push_back({caller});
  first_.emplace_back(-1, -1);
  sampler_ = std::thread([this] { sample(); });
}

ThreadTimes::~ThreadTimes() {
  stopping_ = true;
  if (sampler_.joinable()) sampler_.join();
}

void ThreadTimes::sample() {
  const long self = this_thread_id();
  const auto start = Clock::now();
  // A thread first seen now was born after the sample before: counting its
  // life from then keeps what it ran within it.
  double before = 0;
  while (!stopping_) {
    const double now = std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      const long id = std::stol(task.path().filename().string());
      if (id == self) continue;
      std::ifstream stat(task.path() / "schedstat");
      double ran_ns = 0;
      double queued_ns = 0;
      if (!(stat >> ran_ns >> queued_ns)) continue;  // ended meanwhile
      auto known = std::find_if(threads_.begin(), threads_.end(), [&](const ThreadTime& t) { return t.id == id; });
      if (known == threads_.end()) {
        threads_.push_back({id, before});
        first_.emplace_back(-1, -1);
        known = threads_.end() - 1;
      }
      auto& first = first_[static_cast<std::size_t>(known - threads_.begin())];
      // A thread born during the work started from nothing; one there
      // before (the caller) from its first sample.
      if (first.first < 0) first = known == threads_.begin() ? std::pair{ran_ns, queued_ns} : std::pair{0.0, 0.0};
      known->lived = now - known->born;
      known->ran = (ran_ns - first.first) / 1e9;
      known->queued = (queued_ns - first.second) / 1e9;
    }
    before = now;
    std::this_thread::sleep_for(kEvery);
  }
}

std::vector<ThreadTime> ThreadTimes::stop() {
  stopping_ = true;
  if (sampler_.joinable()) sampler_.join();
  return threads_;
}

}  // namespace vaskel::bench
