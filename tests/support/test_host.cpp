/*
 * Provides a host for command tests that records what commands send back. call() ties a command to
 * a LogResponder, which puts its answer into an AnswerLog; invoke() dispatches such a call and
 * waits for that answer. Channel messages and events go into one Channels record shared by the
 * host, its App and each RecordingChannel. The record's mutex also guards App's folder and windows
 * pointer, because tasks on the pool's threads may touch them while the test thread does.
 */
#include "support/test_host.hpp"

#include <map>

#include "app/dispatcher.hpp"
#include "app/page_wire.hpp"

namespace vaskel::testing {

// Notified under the lock: the waiter may go, and the log with it, as soon
// as the answer is in, while a notification after the unlock would still
// touch the log.
void AnswerLog::add(RecordedAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
  arrived_.notify_all();
}

std::vector<RecordedAnswer> AnswerLog::wait_for(std::size_t count) {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so answers already in are returned at once. There is
  // no time limit: a call that is never answered blocks the test here.
  arrived_.wait(lock, [&] { return answers_.size() >= count; });
  return answers_;
}

namespace {

class LogResponder final : public app::Responder {
 public:
  explicit LogResponder(AnswerLog& log) : log_(log) {}
  void resolve(std::string json) override { log_.add({true, std::move(json)}); }
  void reject(std::string json) override { log_.add({false, std::move(json)}); }

 private:
  // Borrowed, so the log must outlive every call made with it.
  AnswerLog& log_;
};

}  // namespace

// Held through shared pointers, so it stays alive for a channel that outlasts the host.
struct TestHost::Channels {
  mutable std::mutex mutex;
  std::map<std::string, std::vector<std::string>> messages;
  std::vector<std::pair<std::string, std::string>> events;
};

class TestHost::App final : public app::AppHandle {
 public:
  explicit App(std::shared_ptr<Channels> channels) : channels_(std::move(channels)) {}
  std::optional<std::filesystem::path> data_folder() const override {
    std::lock_guard lock(channels_->mutex);
    return folder_;
  }
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(channels_->mutex);
    channels_->events.emplace_back(std::string(event), std::move(payload_json));
  }
  spotify::CaptureWindows* capture_windows() override {
    // The lock covers the pointer, not the object behind it: the test keeps ownership and must
    // keep the object alive while commands can use it.
    std::lock_guard lock(channels_->mutex);
    return windows_;
  }
  void set_folder(std::optional<std::filesystem::path> folder) {
    std::lock_guard lock(channels_->mutex);
    folder_ = std::move(folder);
  }
  void set_windows(spotify::CaptureWindows* windows) {
    std::lock_guard lock(channels_->mutex);
    windows_ = windows;
  }

 private:
  std::shared_ptr<Channels> channels_;
  std::optional<std::filesystem::path> folder_;
  spotify::CaptureWindows* windows_ = nullptr;
};

namespace {

class RecordingChannel final : public app::Channel {
 public:
  RecordingChannel(std::shared_ptr<TestHost::Channels> channels, std::string id)
      : channels_(std::move(channels)), id_(std::move(id)) {}
  void send(std::string json) override {
    std::lock_guard lock(channels_->mutex);
    channels_->messages[id_].push_back(std::move(json));
  }

 private:
  std::shared_ptr<TestHost::Channels> channels_;
  std::string id_;
};

}  // namespace

TestHost::TestHost()
    : channels_(std::make_shared<Channels>()),
      pool_(std::make_unique<app::TaskPool>(2)) {
  app_ = std::make_unique<App>(channels_);
}

// Destroys the pool while app_ and channels_ still exist, whatever order the members are declared
// in, since tasks may use both.
TestHost::~TestHost() { pool_.reset(); }

void TestHost::spawn(std::function<void()> task) { pool_->post(std::move(task)); }

std::unique_ptr<app::Channel> TestHost::channel(const nlohmann::json& reference) {
  auto id = app::channel_reference_id(reference);
  // A reference without an id gives a null channel, which the caller has to expect.
  if (!id) return nullptr;
  return std::make_unique<RecordingChannel>(channels_, std::move(*id));
}

app::AppHandle& TestHost::app() { return *app_; }

void TestHost::set_data_folder(std::optional<std::filesystem::path> folder) {
  app_->set_folder(std::move(folder));
}

void TestHost::set_capture_windows(spotify::CaptureWindows* windows) { app_->set_windows(windows); }

std::vector<std::string> TestHost::channel_messages(const std::string& id) const {
  std::lock_guard lock(channels_->mutex);
  // Uses find because operator[] would add an empty list for an unknown id.
  const auto found = channels_->messages.find(id);
  return found == channels_->messages.end() ? std::vector<std::string>{} : found->second;
}

std::vector<std::pair<std::string, std::string>> TestHost::events() const {
  std::lock_guard lock(channels_->mutex);
  return channels_->events;
}

app::Call TestHost::call(std::string command, nlohmann::json args, AnswerLog& log) {
  return app::Call{std::move(command), std::move(args),
                   app::Reply(std::make_unique<LogResponder>(log))};
}

RecordedAnswer TestHost::invoke(std::string command, nlohmann::json args) {
  // The log lives in this stack frame while the responder refers to it, so the function must not
  // return before the answer is in.
  AnswerLog log;
  app::dispatch(*this, call(std::move(command), std::move(args), log));
  return log.wait_for(1).front();
}

}  // namespace vaskel::testing
