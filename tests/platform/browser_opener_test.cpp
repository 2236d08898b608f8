#include "platform/browser_opener.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/recording_browser.hpp"
#include "platform/xdg_open_browser.hpp"
#include "support/recording_program.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::platform {
namespace {

using testing::RecordingProgram;
using testing::ScopedEnvironment;
using testing::TempDir;

TEST(XdgOpenBrowser, StartsXdgOpenWithTheAddressAsItsOneArgument) {
  RecordingProgram xdg_open("xdg-open");
  TempDir elsewhere;
  ScopedEnvironment path("PATH", xdg_open.path_with_program());
  // Blanks, quotes and shell syntax reach the opener untouched: no shell
  // ever sees the address.
  const std::string marker = (elsewhere.path() / "ran").string();
  // The second address tries `touch` in four ways: after a semicolon, in $(), in backticks and
  // after a pipe. Any shell on the way would create the marker file.
  const std::vector<std::string> addresses = {
      "https://vaskel.example/",
      "https://vaskel.example/a b?q='x'&r=\"y\";touch " + marker + " $(touch " + marker + ")`touch " +
          marker + "`|touch " + marker,
  };
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    XdgOpenBrowser browser;
    EXPECT_TRUE(browser.open(address).ok());
  }
  auto runs = xdg_open.runs(addresses.size());
  // The order of the runs is not under test. Sorted, the shorter address comes first, being a
  // prefix of the other.
  std::sort(runs.begin(), runs.end());
  const std::vector<std::vector<std::string>> expected = {{addresses[0]}, {addresses[1]}};
  EXPECT_EQ(runs, expected);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(OpenUrlInBrowser, NamesTheLabelAndTheSystemErrorWhenTheOpenerCannotStart) {
  TempDir empty;
  ScopedEnvironment path("PATH", empty.path().string());
  XdgOpenBrowser browser;
  const Result<void> opened =
      open_url_in_browser(browser, "https://vaskel.example/author/", "author website");
  // Stops the test here on success, when there would be no error to read.
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message,
            "Cannot open the author website: Failed to execute child process \xE2\x80\x9Cxdg-open\xE2\x80\x9D "
            "(No such file or directory)");
}

TEST(OpenUrlInBrowser, HandsTheAddressToTheOpenerOnce) {
  RecordingBrowser browser;
  EXPECT_TRUE(open_url_in_browser(browser, "https://vaskel.example/x", "update download").ok());
  // Comparing the whole list also catches a second call.
  EXPECT_EQ(browser.opened(), std::vector<std::string>{"https://vaskel.example/x"});
}

}  // namespace
}  // namespace vaskel::platform
