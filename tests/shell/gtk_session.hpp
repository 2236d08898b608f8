// What the tests of real windows share: GTK under the test display, a main
// loop to turn until something happened, and script run in a page.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

namespace vaskel::testing {

// Initialises GTK once. False when there is no display; tests then skip,
// unless VASKEL_REQUIRE_DISPLAY is set (as scripts/test does), which makes
// a missing display a failure.
bool gtk_ready();

// Runs the default main context until `done` or the time limit; false on
// the time limit.
bool turn_main_loop_until(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(15));
// Runs the default main context for `span`.
void turn_main_loop_for(std::chrono::milliseconds span);

// Runs `body` as an async function in the page's own world (exempt from
// the page's policy, like all of the shell's script) and gives its result
// as JSON; a throw fails the test.
nlohmann::json run_in_page(WebKitWebView* view, const std::string& body);

// Waits until the harness page has put its bridge where script reaches it:
// a finished load does not yet promise that its module has run.
bool wait_for_harness_bridge(WebKitWebView* view);

// Counts the loads of a view that finished, from its creation on.
class LoadWatcher {
 public:
  explicit LoadWatcher(WebKitWebView* view);
  ~LoadWatcher();
  LoadWatcher(const LoadWatcher&) = delete;
  LoadWatcher& operator=(const LoadWatcher&) = delete;
  // Waits until `count` loads have finished.
  bool wait_for(int count);
  int finished() const { return finished_; }

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  GWeakRef view_;
  int finished_ = 0;
};

}  // namespace vaskel::testing

#define VASKEL_REQUIRE_GTK()                                              \
  do {                                                                    \
    if (!::vaskel::testing::gtk_ready()) GTEST_SKIP() << "no display for GTK"; \
  } while (false)
