// vaskel-invoke: runs one command through the page's dispatcher, from a
// shell prompt, a script or a test.
//
//   vaskel-invoke COMMAND [JSON-ARGS] [--dialog-answer PATH]... [--media-root DIR]...
//
// Prints the resolved answer as compact JSON on stdout and exits 0, or the
// rejection (a JSON string) and exits 1; exits 2 on a usage error. --help
// prints the usage and runs nothing. Channel
// arguments ({"__vaskelChannel": "<any id>"}) print each message as one
// JSON line on stderr, as do application events. Native dialogs take the
// --dialog-answer paths in order and are cancelled once none is left.
// Web addresses are opened for real, with xdg-open from PATH, and the update
// commands ask the build's update endpoint over the network. Drive
// detection scans the mounted removable media, or only the --media-root
// folders when any are given.
#include <cstdio>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/dispatcher.hpp"
#include "app/page_wire.hpp"
#include "app/product.hpp"
#include "app/task_pool.hpp"
#include "common/bounded_json.hpp"
#include "common/json.hpp"
#include "app/process_setup.hpp"
#include "platform/drive_roots.hpp"
#include "platform/scripted_dialogs.hpp"
#include "platform/user_folders.hpp"
#include "platform/xdg_open_browser.hpp"

namespace {

using namespace vaskel;

struct Outcome {
  bool resolved = false;
  std::string json;
};

class PromiseResponder final : public app::Responder {
 public:
  explicit PromiseResponder(std::promise<Outcome>& promise) : promise_(promise) {}
  void resolve(std::string json) override { promise_.set_value({true, std::move(json)}); }
  void reject(std::string json) override { promise_.set_value({false, std::move(json)}); }

 private:
  std::promise<Outcome>& promise_;
};

// Lines on stderr from several threads must not interleave.
class ErrorLines {
 public:
  void write(const std::string& line) {
    std::lock_guard lock(mutex_);
    std::cerr << line << '\n' << std::flush;
  }

 private:
  std::mutex mutex_;
};

class StderrChannel final : public app::Channel {
 public:
  explicit StderrChannel(ErrorLines& lines) : lines_(lines) {}
  void send(std::string json) override { lines_.write(json); }

 private:
  ErrorLines& lines_;
};

class ToolApp final : public app::AppHandle {
 public:
  explicit ToolApp(ErrorLines& lines) : lines_(lines) {}
  std::optional<std::filesystem::path> data_folder() const override {
    return platform::application_data_folder(app::kApplicationIdentifier);
  }
  void emit(std::string_view event, std::string payload_json) override {
    lines_.write(compact_json(OrderedJson{{"event", event},
                                          {"payload", OrderedJson::parse(payload_json)}}));
  }
  // A Spotify capture needs a web view, which this tool does not show.
  spotify::CaptureWindows* capture_windows() override { return nullptr; }

 private:
  ErrorLines& lines_;
};

class ToolHost final : public app::Host {
 public:
  void spawn(std::function<void()> task) override { pool_.post(std::move(task)); }
  std::unique_ptr<app::Channel> channel(const nlohmann::json& reference) override {
    if (!app::channel_reference_id(reference)) return nullptr;
    return std::make_unique<StderrChannel>(lines_);
  }
  app::AppHandle& app() override { return app_; }
  platform::DialogService& dialogs() override { return dialogs_; }
  platform::BrowserOpener& browser() override { return browser_; }
  platform::DriveRoots& drive_roots() override {
    if (roots_.empty()) return mounted_roots_;
    return given_roots_;
  }
  platform::ScriptedDialogs& scripted_dialogs() { return dialogs_; }
  void add_media_root(std::filesystem::path root) {
    roots_.push_back(std::move(root));
    given_roots_.set(roots_);
  }

 private:
  ErrorLines lines_;
  ToolApp app_{lines_};
  platform::ScriptedDialogs dialogs_;
  platform::XdgOpenBrowser browser_;
  platform::MountedMediaRoots mounted_roots_;
  std::vector<std::filesystem::path> roots_;
  platform::FixedDriveRoots given_roots_;
  app::TaskPool pool_{2};  // last: joined before the rest goes away
};

constexpr const char* kUsage =
    "usage: vaskel-invoke COMMAND [JSON-ARGS] [--dialog-answer PATH]... [--media-root DIR]...\n";

int usage(const std::string& problem) {
  std::cerr << "vaskel-invoke: " << problem << "\n" << kUsage;
  return 2;
}

int help() {
  std::cout << kUsage
            << "Runs one command of Vaskel's window with JSON-ARGS, one JSON object, and prints\n"
               "its answer as JSON; progress messages and events go to the error output.\n"
               "  --dialog-answer PATH  the answer of the next file or folder dialog, in order\n"
               "  --media-root DIR      a folder that drive detection reports as a drive\n"
               "Exits 0 when the command answered, 1 when it refused, 2 on a usage error.\n"
               "See vaskel-invoke(1).\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before the host starts its pool threads.
  if (auto prepared = app::prepare_process(); !prepared) {
    std::cerr << prepared.error().message << '\n';
    return 2;
  }
  ToolHost host;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return help();
    if (arg == "--dialog-answer") {
      if (i + 1 >= argc) return usage("--dialog-answer needs a path");
      host.scripted_dialogs().add_answer(std::filesystem::path(argv[++i]));
    } else if (arg == "--media-root") {
      if (i + 1 >= argc) return usage("--media-root needs a folder");
      host.add_media_root(std::filesystem::path(argv[++i]));
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 2) return usage("expected a command name");

  nlohmann::json args = nlohmann::json::object();
  if (positional.size() == 2) {
    auto parsed = parse_bounded_json(positional[1]);
    if (!parsed) return usage("JSON-ARGS is not JSON: " + parsed.error().message);
    args = std::move(*parsed);
  }

  std::promise<Outcome> promise;
  auto answered = promise.get_future();
  app::dispatch(host, app::Call{positional[0], std::move(args),
                                app::Reply(std::make_unique<PromiseResponder>(promise))});
  const Outcome outcome = answered.get();
  std::cout << outcome.json << '\n' << std::flush;
  return outcome.resolved ? 0 : 1;
}
