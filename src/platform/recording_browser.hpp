// A browser opener that only writes down what it was asked to open: the
// stand-in of tests and of the loopback test bridge.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/browser_opener.hpp"

namespace vaskel::platform {

class RecordingBrowser final : public BrowserOpener {
 public:
  Result<void> open(const std::string& url) override;
  // Every address opened so far, in order.
  std::vector<std::string> opened() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

}  // namespace vaskel::platform
