// The program itself on the test display: its window opens centred, with
// the product's size and minimum size.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "shell/gtk_session.hpp"
#include "shell/x_windows.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::shell {
namespace {

using testing::output_of;

TEST(Program, OpensTheVaskelWindowWithItsSizeAndMinimumSize) {
  VASKEL_REQUIRE_GTK();
  const char* build = std::getenv("VASKEL_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string program = std::string(build) + "/vaskel";
  testing::TempDir folders;
  const pid_t child = fork();
  if (child == 0) {
    // Set after the fork, so the program gets folders of its own while the environment of the test
    // process stays as it was.
    setenv("XDG_DATA_HOME", (folders.path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folders.path() / "cache").c_str(), 1);
    execl(program.c_str(), program.c_str(), nullptr);
    // Reached only when execl fails. _exit leaves without running the exit handlers or flushing
    // the buffers that fork copied from the test process.
    _exit(127);
  }

  const std::string window = testing::visible_window(
      "--pid " + std::to_string(child) + " --name '^Vaskel$'", std::chrono::seconds(20));
  ASSERT_FALSE(window.empty()) << "no Vaskel window appeared";

  EXPECT_NE(output_of("xdotool getwindowgeometry " + window).find("Geometry: 1180x820"),
            std::string::npos);
  EXPECT_NE(output_of("xprop -id " + window + " WM_NORMAL_HINTS")
                .find("program specified minimum size: 760 by 660"),
            std::string::npos);
  EXPECT_NE(output_of("xprop -id " + window + " _NET_WM_ICON").find("_NET_WM_ICON(CARDINAL)"),
            std::string::npos);
  // Still running: the page loaded without ending the process.
  int status = 0;
  // With WNOHANG, waitpid answers 0 while the child runs and the child's id once it has ended.
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0);
  // The blocking waitpid after the signal reaps the child, so the program is gone before the
  // temporary folders go out of scope.
  kill(child, SIGTERM);
  waitpid(child, &status, 0);
}

}  // namespace
}  // namespace vaskel::shell
