// The desktop shell's capture windows: an offscreen GTK window per capture
// with a web view of its own on the Spotify playlist page, the capture
// script injected and the page kept on the web player. The page of an
// outside service runs there, so the view has no command bridge at all,
// its own web context and data, and every door (navigation elsewhere, new
// windows, downloads, permissions, dialogs) closed.
#pragma once

#include <memory>
#include <string>

#include "spotify/capture_window.hpp"

namespace vaskel::shell {

// How the capture view reaches the network. The product leaves it empty
// (the system's proxy settings and trusted authorities); the window tests
// send the web player's host to a loopback server with it.
struct CaptureNetwork {
  std::string proxy;  // e.g. "http://127.0.0.1:5000"; empty: the system's settings
  // A certificate (PEM) accepted for `certificate_host` besides those the
  // system trusts; TLS errors still fail every load.
  std::string certificate_pem;
  std::string certificate_host;
};

class ShellCaptureWindows final : public spotify::CaptureWindows {
 public:
  explicit ShellCaptureWindows(CaptureNetwork network = {});
  // Main thread. Closes: see close().
  ~ShellCaptureWindows() override;
  ShellCaptureWindows(const ShellCaptureWindows&) = delete;
  ShellCaptureWindows& operator=(const ShellCaptureWindows&) = delete;

  // Any thread. Building posts to the main loop and waits for it, so it
  // must not be called on the main thread.
  void destroy_labelled(std::string_view label) override;
  Result<WindowId> build(const spotify::CaptureWindowSettings& settings,
                         spotify::CaptureSender titles) override;
  void destroy(WindowId window) override;

  // Main thread: destroys every capture window now, which ends their
  // captures at once.
  void destroy_all();
  // Main thread: destroys every window and answers every build still
  // waiting with a failure; later builds fail. For the end of the
  // application, when the main loop may not turn again.
  void close();
  // Main thread: how many capture windows exist.
  std::size_t count() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vaskel::shell
