/*
 * Feeds JSON calls to a PageBridge and checks the answers, channel messages and events that it
 * sends back through its transport. Commands run on worker threads, but the transport here only
 * queues the posted tasks, and the test thread runs them, so messages arrive only while a test
 * pumps. A test sends its calls, pumps until the expected number of messages is there, then
 * compares their order and content. Sleeping commands hold a worker long enough to make the order
 * of the others visible.
 */
#include "app/page_bridge.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/drive_roots.hpp"
#include "platform/recording_browser.hpp"
#include "platform/scripted_dialogs.hpp"
#include "support/test_commands.hpp"

namespace vaskel::app {
namespace {

using nlohmann::json;
using testing::test_command_table;
using testing::thread_label;

// The delivery thread is the test's own: posted tasks wait until the test
// pumps them, as the GLib main loop would run them.
class PumpedTransport final : public PageTransport {
 public:
  // The lock guards the queue against workers that post while the test thread takes tasks out. It
  // is released before the notification, so a woken pump_until does not run into a mutex still
  // held here.
  void post(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
  }
  void deliver(std::string message) override { delivered.push_back(json::parse(message)); }

  // Runs posted tasks until `count` messages have been delivered. The
  // limit is for a hang only: a busy machine may hold a worker back for
  // seconds, and the wait ends as soon as the messages are there.
  void pump_until(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (delivered.size() < count) {
      std::unique_lock lock(mutex_);
      ASSERT_TRUE(posted_.wait_until(lock, deadline, [&] { return !tasks_.empty(); }))
          << "only " << delivered.size() << " of " << count << " messages arrived";
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // The task runs without the mutex, because it may post again and std::mutex cannot be locked
      // twice by one thread.
      lock.unlock();
      task();
    }
  }

  // Runs the tasks posted so far.
  void run_posted() {
    // Swapping the queue out lets the tasks run without the lock. Whatever they post in turn stays
    // queued for a later call.
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
  }

  // Filled while the test thread runs the tasks and read by that same thread, so it needs no lock.
  std::vector<json> delivered;

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

// An app without a data folder or capture windows. Its events go back through the bridge under
// test, so they share one queue with the answers and their order can be compared.
class BridgeApp final : public AppHandle {
 public:
  std::optional<std::filesystem::path> data_folder() const override { return std::nullopt; }
  void emit(std::string_view event, std::string payload_json) override {
    bridge->send(event_message(event, payload_json));
  }
  spotify::CaptureWindows* capture_windows() override { return nullptr; }
  PageBridge* bridge = nullptr;
};

class PageBridgeTest : public ::testing::Test {
 protected:
  // The bridge takes app_ when it is built, so the pointer back can only be set afterwards, here
  // in the constructor body.
  PageBridgeTest() { app_.bridge = &bridge_; }

  void call(std::uint64_t id, const std::string& command, json args = json::object()) {
    bridge_.receive(json{{"id", id}, {"cmd", command}, {"args", std::move(args)}}.dump());
  }

  PumpedTransport transport_;
  BridgeApp app_;
  platform::ScriptedDialogs dialogs_;
  platform::RecordingBrowser browser_;
  platform::FixedDriveRoots drive_roots_;
  CommandWorkers workers_;
  // Must stay the last member: it is built from those above, and members are destroyed in reverse
  // order, so it goes while they still exist.
  PageBridge bridge_{test_command_table(), workers_, transport_, {app_, dialogs_, browser_, drive_roots_}};
};

json reply(std::uint64_t id, json value) {
  return {{"kind", "reply"}, {"id", id}, {"ok", true}, {"value", std::move(value)}};
}

json rejection(std::uint64_t id, const std::string& message) {
  return {{"kind", "reply"}, {"id", id}, {"ok", false}, {"error", message}};
}

TEST_F(PageBridgeTest, AnswersResolvedRejectedUnknownAndMalformedCalls) {
  // The first call keeps the sequential worker busy while the others come
  // in, so the malformed one is seen overtaking them.
  call(1, "test_sleep", {{"ms", 300}});
  call(2, "test_echo", {{"text", "Dvojička — ž"}});
  call(3, "test_fail", {{"reason", "as planned"}});
  call(4, "plugin:window|set_size", {{"width", 10}});
  call(5, "test_echo", {{"other", 1}});
  bridge_.receive(R"({"id":6,"args":{}})");
  bridge_.receive("not a call");
  // Seven texts went in, but "not a call" has no id that could be answered, so six messages are
  // due.
  transport_.pump_until(6);

  // A timeout in pump_until leaves only that function, so the count is checked again before the
  // messages are indexed.
  ASSERT_EQ(transport_.delivered.size(), 6u);
  // The malformed call is refused on the spot; the rest in arrival order.
  EXPECT_EQ(transport_.delivered[0], rejection(6, "The page sent a call without a command name."));
  EXPECT_EQ(transport_.delivered[1]["value"]["slept"], 300);
  EXPECT_EQ(transport_.delivered[2]["value"]["text"], "Dvojička — ž");
  EXPECT_EQ(transport_.delivered[3], rejection(3, "Test failure: as planned"));
  EXPECT_EQ(transport_.delivered[4], rejection(4, "Command plugin:window|set_size not found"));
  EXPECT_EQ(transport_.delivered[5]["id"], 5);
  EXPECT_FALSE(transport_.delivered[5]["ok"]);
  EXPECT_EQ(bridge_.unanswered(), 0u);
}

TEST_F(PageBridgeTest, SendsChannelMessagesInOrderBeforeTheAnswer) {
  call(1, "test_progress", {{"count", 3}, {"onProgress", {{"__vaskelChannel", "n:7"}}}});
  // Three progress steps and one reply make four messages.
  transport_.pump_until(4);
  const json expected[] = {
      {{"kind", "channel"}, {"channel", "n:7"}, {"message", {{"step", 1}}}},
      {{"kind", "channel"}, {"channel", "n:7"}, {"message", {{"step", 2}}}},
      {{"kind", "channel"}, {"channel", "n:7"}, {"message", {{"step", 3}}}},
      reply(1, {{"sent", 3}}),
  };
  EXPECT_EQ(transport_.delivered, std::vector<json>(std::begin(expected), std::end(expected)));
}

TEST_F(PageBridgeTest, DeliversAnEventBeforeTheAnswerOfTheCallThatEmittedIt) {
  call(1, "test_emit", {{"text", "hello"}});
  transport_.pump_until(2);
  EXPECT_EQ(transport_.delivered[0], (json{{"kind", "event"},
                                           {"event", "vaskel://test-event"},
                                           {"payload", {{"text", "hello"}}}}));
  EXPECT_EQ(transport_.delivered[1], reply(1, nullptr));
}

TEST_F(PageBridgeTest, RunsSynchronousCommandsOneAtATimeOffTheDeliveryThread) {
  call(1, "test_sleep", {{"ms", 150}});
  call(2, "test_echo", {{"text", "after"}});
  call(3, "test_sleep", {{"ms", 1}});
  transport_.pump_until(3);
  std::vector<std::uint64_t> order;
  for (const json& message : transport_.delivered) order.push_back(message["id"]);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{1, 2, 3}));
  const std::string worker = transport_.delivered[0]["value"]["thread"];
  // One worker thread serves all three calls, and it is not the thread that delivers. The short
  // calls 2 and 3 therefore wait out the 150 ms of call 1.
  EXPECT_NE(worker, thread_label());
  EXPECT_EQ(transport_.delivered[1]["value"]["thread"], worker);
  EXPECT_EQ(transport_.delivered[2]["value"]["thread"], worker);
}

TEST_F(PageBridgeTest, RunsAsynchronousCommandsOnThePoolWithoutWaitingForTheWorker) {
  call(1, "test_sleep", {{"ms", 400}});
  call(2, "test_async_sleep", {{"ms", 1}});
  transport_.pump_until(2);
  // Call 2 was sent later but needs 1 ms on the pool, while call 1 holds the sequential worker for
  // 400 ms.
  EXPECT_EQ(transport_.delivered[0]["id"], 2);
  EXPECT_EQ(transport_.delivered[1]["id"], 1);
  EXPECT_NE(transport_.delivered[0]["value"]["thread"], transport_.delivered[1]["value"]["thread"]);
}

TEST_F(PageBridgeTest, CountsCallsUntilTheirAnswerHasBeenDelivered) {
  std::vector<std::size_t> seen;
  // The callback runs when the answered call is already off the count: two open calls leave 1,
  // then 0.
  bridge_.on_answer_delivered([&] { seen.push_back(bridge_.unanswered()); });
  call(1, "test_sleep", {{"ms", 50}});
  call(2, "test_echo", {{"text", "x"}});
  // Both calls still count, however fast the workers are, because no answer is delivered before
  // the pump below.
  EXPECT_EQ(bridge_.unanswered(), 2u);
  transport_.pump_until(2);
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 0}));
}

TEST_F(PageBridgeTest, ShowsTheObserverEveryCallBeforeItRuns) {
  std::vector<std::string> commands;
  // The observer is also shown "missing", a command that the table does not have.
  bridge_.on_call([&](const PageCall& page_call) { commands.push_back(page_call.command); });
  call(1, "test_echo", {{"text", "x"}});
  call(2, "missing");
  transport_.pump_until(2);
  EXPECT_EQ(commands, (std::vector<std::string>{"test_echo", "missing"}));
}

TEST_F(PageBridgeTest, DropsMessagesOnceTheBridgeIsGone) {
  PumpedTransport transport;
  {
    // The transport is declared outside this block so that it outlives the bridge and still holds
    // the task that send posted.
    PageBridge bridge(test_command_table(), workers_, transport, {app_, dialogs_, browser_, drive_roots_});
    bridge.send(event_message("e", "1"));
  }
  // The delivery posted before the bridge went runs later and delivers nothing.
  transport.run_posted();
  EXPECT_TRUE(transport.delivered.empty());
}

}  // namespace
}  // namespace vaskel::app
