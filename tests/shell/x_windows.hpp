// Finding the test display's windows with xdotool, as a user would see them.
#pragma once

#include <chrono>
#include <string>

namespace vaskel::testing {

// What `command` prints on its standard output.
std::string output_of(const std::string& command);

// The id of the first visible window that `xdotool search` finds with
// `criteria` (e.g. "--name '^Vaskel$'"), waiting up to `patience` for one
// to appear; empty when none did.
std::string visible_window(const std::string& criteria, std::chrono::milliseconds patience);

}  // namespace vaskel::testing
