// One page's end of the command bridge, shared by the desktop shell and the
// loopback test bridge: reads the page's calls, runs them through the
// dispatcher on the command threads, and sends every answer, channel
// message and event down one ordered outbox.
//
// Threads: receive() and the delivery callbacks run on the delivery thread
// (the GLib main loop in both hosts); synchronous commands run one at a
// time, in arrival order, on the sequential worker, asynchronous ones on
// the pool; anything may be sent from any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/command.hpp"
#include "app/host.hpp"
#include "app/page_wire.hpp"
#include "app/task_pool.hpp"

namespace vaskel::app {

// How down messages reach one page.
class PageTransport {
 public:
  virtual ~PageTransport() = default;
  // Runs `task` on the delivery thread, after the tasks posted before it.
  // Any thread.
  virtual void post(std::function<void()> task) = 0;
  // Hands one down message to the page. Delivery thread only.
  virtual void deliver(std::string message) = 0;
};

// The threads that run the commands of every page of the process.
class CommandWorkers {
 public:
  CommandWorkers() = default;
  // Finishes the queued commands first, then the asynchronous tasks.
  ~CommandWorkers() = default;

  TaskPool& sequential() { return sequential_; }
  TaskPool& pool() { return pool_; }

 private:
  TaskPool pool_{3};
  // Declared last so it is joined first: a queued asynchronous command
  // still reaches the pool.
  TaskPool sequential_{1};
};

// What the host gives the commands of its pages, beyond delivery.
struct HostServices {
  AppHandle& app;
  platform::DialogService& dialogs;
  platform::BrowserOpener& browser;
  platform::DriveRoots& drive_roots;
};

class PageBridge final : public Host {
 public:
  class Outbox;

  PageBridge(std::span<const Command> table, CommandWorkers& workers, PageTransport& transport,
             HostServices services);
  // Messages still queued or sent later are dropped.
  ~PageBridge() override;
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // One up message from the page. Delivery thread.
  void receive(std::string_view text);
  // Queues a down message for this page (an event). Any thread.
  void send(std::string message);
  // Calls received whose answer has not been delivered. Delivery thread.
  std::size_t unanswered() const;
  // Runs on the delivery thread after each answer has been delivered.
  void on_answer_delivered(std::function<void()> hook);
  // Runs on the delivery thread for each call read, before it runs.
  void on_call(std::function<void(const PageCall&)> observer);

  void spawn(std::function<void()> task) override;
  std::unique_ptr<Channel> channel(const nlohmann::json& reference) override;
  AppHandle& app() override { return services_.app; }
  platform::DialogService& dialogs() override { return services_.dialogs; }
  platform::BrowserOpener& browser() override { return services_.browser; }
  platform::DriveRoots& drive_roots() override { return services_.drive_roots; }

 private:
  std::span<const Command> table_;
  CommandWorkers& workers_;
  HostServices services_;
  std::shared_ptr<Outbox> outbox_;
  std::function<void(const PageCall&)> observer_;
};

}  // namespace vaskel::app
