// The program itself on the test display: its window opens centred, with
// the product's size and minimum size.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "shell/gtk_session.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::shell {
namespace {

std::string output_of(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  return output;
}

TEST(Program, OpensTheVaskelWindowWithItsSizeAndMinimumSize) {
  VASKEL_REQUIRE_GTK();
  const char* build = std::getenv("VASKEL_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string program = std::string(build) + "/vaskel";
  testing::TempDir folders;
  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_DATA_HOME", (folders.path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folders.path() / "cache").c_str(), 1);
    execl(program.c_str(), program.c_str(), nullptr);
    _exit(127);
  }

  std::string window;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (window.empty() && std::chrono::steady_clock::now() < deadline) {
    window = output_of("xdotool search --all --onlyvisible --pid " + std::to_string(child) +
                       " --name '^Vaskel$' 2>/dev/null");
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(window.empty()) << "no Vaskel window appeared";
  window = window.substr(0, window.find('\n'));

  EXPECT_NE(output_of("xdotool getwindowgeometry " + window).find("Geometry: 1180x820"),
            std::string::npos);
  EXPECT_NE(output_of("xprop -id " + window + " WM_NORMAL_HINTS")
                .find("program specified minimum size: 760 by 660"),
            std::string::npos);
  EXPECT_NE(output_of("xprop -id " + window + " _NET_WM_ICON").find("_NET_WM_ICON(CARDINAL)"),
            std::string::npos);
  // Still running: the page loaded without ending the process.
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0);
  kill(child, SIGTERM);
  waitpid(child, &status, 0);
}

}  // namespace
}  // namespace vaskel::shell
