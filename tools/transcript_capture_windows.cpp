/*
 * Replays scripted page titles where a real capture window would load a page. Scripts queue up,
 * build takes the next one and forwards its titles before it returns, and a script with keep_open
 * leaves its sender in open_ for continue_transcript to feed until the window is destroyed. Public
 * methods take mutex_ for the state they share.
 */
#include "tools/transcript_capture_windows.hpp"

#include <utility>

#include "spotify/capture_navigation.hpp"

namespace vaskel::tools {

void TranscriptCaptureWindows::add_transcript(Transcript transcript) {
  std::lock_guard lock(mutex_);
  script_.emplace_back(std::move(transcript));
}

void TranscriptCaptureWindows::add_build_failure(std::string description) {
  std::lock_guard lock(mutex_);
  // The empty entry keeps the failure's turn among the transcripts. Each needs its own text in
  // failures_, since build pops one for each empty entry.
  script_.emplace_back(std::nullopt);
  failures_.push_back(std::move(description));
}

void TranscriptCaptureWindows::destroy_labelled(std::string_view label) {
  std::lock_guard lock(mutex_);
  // Recorded even when no window bears the label.
  destroyed_labels_.emplace_back(label);
  for (Window& window : windows_) {
    if (window.settings.label == label) destroy_locked(window);
  }
}

Result<spotify::CaptureWindows::WindowId> TranscriptCaptureWindows::build(
    const spotify::CaptureWindowSettings& settings, spotify::CaptureSender titles) {
  std::lock_guard lock(mutex_);
  if (script_.empty()) return fail("no title transcript was given for this capture window");
  // Used up before the label check, so a build refused for a duplicate label still costs its
  // script.
  std::optional<Transcript> transcript = std::move(script_.front());
  script_.pop_front();
  if (!transcript) {
    std::string failure = std::move(failures_.front());
    failures_.pop_front();
    return fail(std::move(failure));
  }
  for (const Window& window : windows_) {
    if (window.settings.label == settings.label && !window.destroyed) {
      return fail("a window labelled " + settings.label + " exists already");
    }
  }

  // Ids are position plus one: the first window is 1, at windows_[0]. Destroyed windows therefore
  // stay in the list.
  const WindowId id = windows_.size() + 1;
  windows_.push_back(Window{id, settings, false});
  // The page shows the start address all along: every title counts.
  for (const std::string& title : transcript->titles) {
    spotify::forward_capture_title(settings.start_address, title, titles);
  }
  // Otherwise the sender goes here, as the channel of a page that stopped
  // sending; the window itself stays until it is destroyed.
  if (transcript->keep_open) open_.emplace(id, std::move(titles));
  return id;
}

std::size_t TranscriptCaptureWindows::continue_transcript(const std::vector<std::string>& titles) {
  std::lock_guard lock(mutex_);
  for (auto& [id, sender] : open_) {
    const std::string& address = windows_[id - 1].settings.start_address;
    for (const std::string& title : titles) spotify::forward_capture_title(address, title, sender);
  }
  // Counts open windows, not titles; the bridge answers 0 with a conflict.
  return open_.size();
}

void TranscriptCaptureWindows::destroy(WindowId window) {
  std::lock_guard lock(mutex_);
  if (window >= 1 && window <= windows_.size()) destroy_locked(windows_[window - 1]);
}

// The caller holds mutex_. A repeated call changes nothing.
void TranscriptCaptureWindows::destroy_locked(Window& window) {
  window.destroyed = true;
  open_.erase(window.id);  // closes the channel of a capture still waiting
}

std::vector<TranscriptCaptureWindows::Window> TranscriptCaptureWindows::windows() const {
  std::lock_guard lock(mutex_);
  return windows_;
}

std::vector<std::string> TranscriptCaptureWindows::destroyed_labels() const {
  std::lock_guard lock(mutex_);
  return destroyed_labels_;
}

}  // namespace vaskel::tools
