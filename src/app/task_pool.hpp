// A fixed set of worker threads running queued tasks in arrival order. With
// one thread it is the shell's sequential command worker; with a few, the
// pool of the asynchronous commands.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vaskel::app {

class TaskPool {
 public:
  explicit TaskPool(std::size_t threads);
  // Runs the tasks still queued, then joins the threads.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Tasks must not throw: a dispatcher task answers its call on every path.
  void post(std::function<void()> task);
  // True while a task runs or waits.
  bool busy() const;

 private:
  void work();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vaskel::app
