// A stand-in for a screen reader beside the window: the listener program
// (tests/tools/accessible_events.cpp) registered on the accessibility bus
// of this session, so that the window and its web process send what a
// reader follows, and the focus changes it heard.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vaskel::testing {

struct ScreenReaderState;

struct HeardFocus {
  double epoch_ms = 0;  // when the reader heard it, wall clock
  std::string role;
  std::string name;
};

class ScreenReader {
 public:
  // Starts `program` and turns the main loop until it listens; throws
  // std::runtime_error when it cannot start or stops first.
  explicit ScreenReader(const std::string& program);
  // Ends the program.
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Every focus change heard so far, in order; grows while the main loop
  // turns.
  const std::vector<HeardFocus>& heard() const;

 private:
  void stop();

  std::shared_ptr<ScreenReaderState> state_;
};

}  // namespace vaskel::testing
