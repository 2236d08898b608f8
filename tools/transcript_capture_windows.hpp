// Capture windows without a web view, for the loopback test bridge and the
// command's tests: each window replays a transcript of document titles, as
// a capture script would have set them, through the capture window's own
// title handling. What was built and destroyed is recorded.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "spotify/capture_window.hpp"

namespace vaskel::tools {

class TranscriptCaptureWindows final : public spotify::CaptureWindows {
 public:
  struct Transcript {
    // The page's titles in the order it set them; those without the capture
    // prefix are ignored, as in the real window.
    std::vector<std::string> titles;
    // The window (and so the capture channel) stays until it is destroyed,
    // like a page still being captured; otherwise it is gone once its
    // titles have been sent.
    bool keep_open = false;
  };

  struct Window {
    WindowId id = 0;
    spotify::CaptureWindowSettings settings;
    bool destroyed = false;  // by its id or its label
    bool operator==(const Window&) const = default;
  };

  // Each build takes the next transcript, in order; a build without one
  // left fails.
  void add_transcript(Transcript transcript);
  // The next build fails with `description` instead.
  void add_build_failure(std::string description);

  // Sends further titles through every window still open, as its page
  // would go on setting them; the window stays open. Gives the number of
  // windows they went to.
  std::size_t continue_transcript(const std::vector<std::string>& titles);

  void destroy_labelled(std::string_view label) override;
  Result<WindowId> build(const spotify::CaptureWindowSettings& settings,
                         spotify::CaptureSender titles) override;
  void destroy(WindowId window) override;

  // Every window built so far, in order.
  std::vector<Window> windows() const;
  // The labels destroy_labelled was asked for, in order.
  std::vector<std::string> destroyed_labels() const;

 private:
  void destroy_locked(Window& window);

  mutable std::mutex mutex_;
  std::deque<std::optional<Transcript>> script_;  // none: a build failure
  std::deque<std::string> failures_;
  std::vector<Window> windows_;
  std::map<WindowId, spotify::CaptureSender> open_;
  std::vector<std::string> destroyed_labels_;
};

}  // namespace vaskel::tools
