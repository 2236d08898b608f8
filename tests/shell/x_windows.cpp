#include "shell/x_windows.hpp"

#include <cstdio>
#include <thread>

namespace vaskel::testing {

std::string output_of(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  return output;
}

// A search walks every window of the display and gives up with BadWindow
// when one is destroyed meanwhile, as a dialog that has just been answered
// is; so a search that found nothing is simply asked again.
std::string visible_window(const std::string& criteria, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (true) {
    const std::string found =
        output_of("xdotool search --all --onlyvisible " + criteria + " 2>/dev/null");
    if (!found.empty()) return found.substr(0, found.find('\n'));
    if (std::chrono::steady_clock::now() >= deadline) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace vaskel::testing
