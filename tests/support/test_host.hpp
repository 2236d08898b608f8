// A host of the dispatcher for tests: records answers, channel messages,
// events and the addresses it is asked to open in the browser, answers
// dialogs from a script, and runs asynchronous tasks on a real pool.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/call.hpp"
#include "app/host.hpp"
#include "app/task_pool.hpp"
#include "platform/drive_roots.hpp"
#include "platform/recording_browser.hpp"
#include "platform/scripted_dialogs.hpp"

namespace vaskel::testing {

struct RecordedAnswer {
  bool resolved = false;
  std::string json;  // the resolved value, or the rejection (a JSON string)
};

// Collects the answers of calls, in the order they arrive.
class AnswerLog {
 public:
  void add(RecordedAnswer answer);
  // Waits until `count` answers have arrived; they are returned in order.
  std::vector<RecordedAnswer> wait_for(std::size_t count);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<RecordedAnswer> answers_;
};

class TestHost final : public app::Host {
 public:
  struct Channels;  // what channels and events recorded, shared with them
  TestHost();
  ~TestHost() override;

  void spawn(std::function<void()> task) override;
  // {"__vaskelChannel": "<id>"} names a channel whose messages are recorded.
  std::unique_ptr<app::Channel> channel(const nlohmann::json& reference) override;
  app::AppHandle& app() override;
  platform::DialogService& dialogs() override { return dialogs_; }
  platform::BrowserOpener& browser() override { return browser_; }
  // The roots drive detection scans: none until a test sets them.
  platform::DriveRoots& drive_roots() override { return drive_roots_; }

  platform::ScriptedDialogs& scripted_dialogs() { return dialogs_; }
  // Every address opened in the browser so far, in order; nothing is started.
  std::vector<std::string> opened_urls() const { return browser_.opened(); }
  void set_drive_roots(std::vector<std::filesystem::path> roots) { drive_roots_.set(std::move(roots)); }
  // Per-user data folder the application handle reports; none by default.
  void set_data_folder(std::optional<std::filesystem::path> folder);
  // The capture windows the application handle gives; none by default, as
  // in a host without a web view. `windows` must outlive the calls.
  void set_capture_windows(spotify::CaptureWindows* windows);
  std::vector<std::string> channel_messages(const std::string& id) const;
  std::vector<std::pair<std::string, std::string>> events() const;

  // Makes a call whose answer goes to `log`.
  static app::Call call(std::string command, nlohmann::json args, AnswerLog& log);
  // Dispatches one call through the product's command table and waits for
  // its answer.
  RecordedAnswer invoke(std::string command, nlohmann::json args = nlohmann::json::object());

 private:
  class App;
  platform::ScriptedDialogs dialogs_;
  platform::RecordingBrowser browser_;
  platform::FixedDriveRoots drive_roots_;
  std::unique_ptr<App> app_;
  std::shared_ptr<Channels> channels_;
  std::unique_ptr<app::TaskPool> pool_;
};

}  // namespace vaskel::testing
