// The hidden capture window that shows a playlist page of the Spotify web
// player with the capture script running in it, as the command asks the
// shell for it. The desktop shell builds real ones; tests and the loopback
// test bridge give fakes. Only the shell knows the web engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "spotify/capture_channel.hpp"

namespace vaskel::spotify {

// Names the one capture window of the application.
inline constexpr std::string_view kCaptureWindowLabel = "vaskel-spotify-capture";
// With an en dash.
inline constexpr std::string_view kCaptureWindowTitle = "Vaskel \xE2\x80\x93 Spotify";
inline constexpr int kCaptureWindowWidth = 1400;  // logical pixels
inline constexpr int kCaptureWindowHeight = 1000;
// Below the per-user data folder: the capture view's cookies, storage and
// cache, kept from one capture to the next.
inline constexpr std::string_view kCaptureDataFolderName = "spotify-capture-webview";

struct CaptureWindowSettings {
  std::string label;
  std::string start_address;  // https, the web player's host, "/playlist/{id}"
  std::string title;
  int width = 0;
  int height = 0;
  std::filesystem::path data_folder;  // exists, private to the user
  bool operator==(const CaptureWindowSettings&) const = default;
};

// The settings of the capture window on `start_address` with its data in
// `data_folder`.
CaptureWindowSettings capture_window_settings(std::string start_address,
                                              std::filesystem::path data_folder);

// The shell's capture windows. Every function may be called from any
// thread; building waits for the shell's event loop, destroying does not.
class CaptureWindows {
 public:
  using WindowId = std::uint64_t;
  virtual ~CaptureWindows() = default;

  // Requests the destruction of the window labelled `label`, if one still
  // exists, and returns at once; the outcome is not reported.
  virtual void destroy_labelled(std::string_view label) = 0;
  // Builds the window hidden, with the capture script and the navigation
  // filter, and starts loading its start address. The window's title
  // handler takes `titles` and forwards the messages of the script's
  // titles into it; a page of the web player that cannot load at all ends
  // the capture through it at once (end_capture_on_failed_load). The
  // sender is released when the window goes, which closes the channel.
  // Error: the shell's description of why no window was built (a window
  // under that label still exists, the application is closing).
  virtual Result<WindowId> build(const CaptureWindowSettings& settings, CaptureSender titles) = 0;
  // Requests the destruction of the window that build() gave, if it still
  // exists, and returns at once.
  virtual void destroy(WindowId window) = 0;
};

}  // namespace vaskel::spotify
