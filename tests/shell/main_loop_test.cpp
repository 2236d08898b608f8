/*
 * Checks two promises of post_main: tasks from another thread run in their order on the thread
 * that turns the default context, and a task posted from inside a running one runs before the call
 * returns. Each test turns the loop itself until its tasks have run, then compares what they
 * recorded.
 */
#include "shell/main_loop.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vaskel::shell {
namespace {

// Turns the default context the way the window tests do: one iteration,
// then a pause in which nobody owns the context.
void turn_until(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < limit) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

TEST(PostMain, RunsWorkersTasksOnTheLoopsThreadInTheirOrder) {
  const std::thread::id loop_thread = std::this_thread::get_id();
  std::vector<int> order;  // loop thread only
  std::atomic<int> off_loop{0};
  std::thread worker([&] {
    for (int task = 0; task < 200; ++task) {
      // The task number is captured by value, because the worker's loop has moved on by the time
      // the task runs.
      post_main([&, task] {
        if (std::this_thread::get_id() != loop_thread) ++off_loop;
        order.push_back(task);
      });
      if (task % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  turn_until([&] { return order.size() == 200; });
  worker.join();
  EXPECT_EQ(off_loop, 0);
  ASSERT_EQ(order.size(), 200u);
  for (int task = 0; task < 200; ++task) EXPECT_EQ(order[task], task);
}

TEST(PostMain, RunsAtOnceFromInsideTheLoop) {
  bool inner_ran = false;
  bool ran_inline = false;
  post_main([&] {
    post_main([&] { inner_ran = true; });
    // Copied right after the nested call: a task merely queued would leave this false, though
    // inner_ran turns true later.
    ran_inline = inner_ran;
  });
  turn_until([&] { return inner_ran; });
  EXPECT_TRUE(ran_inline);
}

}  // namespace
}  // namespace vaskel::shell
