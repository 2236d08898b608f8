// What a host of the dispatcher gives the commands: the desktop shell, the
// loopback test bridge and the command-line tool each implement it and
// only deliver; reading arguments and answering live above them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/browser_opener.hpp"
#include "platform/dialogs.hpp"
#include "platform/drive_roots.hpp"
#include "spotify/capture_window.hpp"

namespace vaskel::app {

// The sending end of one per-call channel towards the page. May be used from
// any thread; messages arrive in the order sent, each once. A message that
// cannot be delivered is dropped.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual void send(std::string json) = 0;
};

// The running application, for the commands that take the application
// handle.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  // The per-user data folder named after the application identifier, or none
  // when it cannot be determined.
  virtual std::optional<std::filesystem::path> data_folder() const = 0;
  // Emits an application event to every page; may be used from any thread.
  virtual void emit(std::string_view event, std::string payload_json) = 0;
  // The Spotify capture windows; null in a host that shows no web view.
  virtual spotify::CaptureWindows* capture_windows() = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // Runs an asynchronous command's task on the host's pool; returns at once.
  virtual void spawn(std::function<void()> task) = 0;
  // The channel that `reference` names in this host's wire form, or null
  // when it is not one of this host's channel references.
  virtual std::unique_ptr<Channel> channel(const nlohmann::json& reference) = 0;
  virtual AppHandle& app() = 0;
  virtual platform::DialogService& dialogs() = 0;
  // Opens web addresses in the user's browser; may be used from any thread.
  virtual platform::BrowserOpener& browser() = 0;
  // Where drive detection looks for libraries.
  virtual platform::DriveRoots& drive_roots() = 0;
};

}  // namespace vaskel::app
