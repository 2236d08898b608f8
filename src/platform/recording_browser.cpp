/*
 * Guards the append and the copy with one mutex, so a returned list never changes under its
 * reader.
 */
#include "platform/recording_browser.hpp"

namespace vaskel::platform {

Result<void> RecordingBrowser::open(const std::string& url) {
  std::lock_guard lock(mutex_);
  opened_.push_back(url);
  return {};
}

std::vector<std::string> RecordingBrowser::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace vaskel::platform
