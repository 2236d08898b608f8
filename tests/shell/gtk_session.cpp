/*
 * Lets a test drive GTK and WebKit from its own thread: the test turns the default main context
 * and polls a condition between iterations. run_in_page and LoadWatcher rest on that: WebKit calls
 * back during an iteration, the callback marks an outcome or raises a count, and the next poll
 * sees it. gtk_ready has to come first, since it settles the locale before GTK starts.
 */
#include "shell/gtk_session.hpp"

#include <gtest/gtest.h>

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace vaskel::testing {

namespace {

// GTK names a window for the X tools (WM_NAME) in the locale's character
// set, and leaves a title it cannot write there unnamed, so a test searching
// for a Slovak title would not find it. Run from a shell without a UTF-8
// locale, the test's own GTK takes a desktop session's character set; the
// programs it starts keep the environment they are given.
bool in_utf8_character_set() {
  // Without this, gtk_init_check would set the locale from the environment again and undo the
  // C.UTF-8 chosen below.
  gtk_disable_setlocale();
  std::setlocale(LC_ALL, "");
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
  return true;
}

}  // namespace

bool gtk_ready() {
  static const bool ready = in_utf8_character_set() && gtk_init_check(nullptr, nullptr);
  // The answer is kept from the first call, but this check runs on each call, so every test that
  // asks without a display fails, not just the first.
  if (!ready && std::getenv("VASKEL_REQUIRE_DISPLAY") != nullptr) {
    ADD_FAILURE() << "GTK found no display, and VASKEL_REQUIRE_DISPLAY is set";
  }
  return ready;
}

bool turn_main_loop_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The iteration does not block, so the deadline is looked at even when no event comes; the
    // short sleep keeps an idle wait from spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

void turn_main_loop_for(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  // The doubled limit leaves the condition to end the wait: for 300 ms it turns true at 300, well
  // before the limit at 600.
  turn_main_loop_until([&] { return std::chrono::steady_clock::now() >= end; }, span * 2);
}

namespace {

struct ScriptOutcome {
  bool finished = false;
  std::optional<std::string> json;
  std::string error;
};

void on_script_finished(GObject* view, GAsyncResult* result, gpointer data) {
  auto& outcome = *static_cast<ScriptOutcome*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    outcome.error = error == nullptr ? "no value" : error->message;
    if (error != nullptr) g_error_free(error);
  } else {
    // A script that returns undefined has no JSON form; it is given as null, so the parse in
    // run_in_page still works.
    gchar* text = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
    outcome.json = text == nullptr ? "null" : text;
    g_free(text);
    g_object_unref(value);
  }
  outcome.finished = true;
}

}  // namespace

nlohmann::json run_in_page(WebKitWebView* view, const std::string& body) {
  ScriptOutcome outcome;
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_script_finished, &outcome);
  if (!turn_main_loop_until([&] { return outcome.finished; })) {
    ADD_FAILURE() << "the page's script did not finish";
    return nullptr;
  }
  if (!outcome.json) {
    ADD_FAILURE() << "the page's script failed: " << outcome.error;
    return nullptr;
  }
  return nlohmann::json::parse(*outcome.json);
}

bool wait_for_harness_bridge(WebKitWebView* view) {
  return turn_main_loop_until([&] {
    return run_in_page(view, "return typeof globalThis.vaskelBridge?.invoke === 'function';") == true;
  });
}

LoadWatcher::LoadWatcher(WebKitWebView* view) {
  // A weak reference, so that a view destroyed before its watcher is simply not disconnected.
  g_weak_ref_init(&view_, view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

LoadWatcher::~LoadWatcher() {
  if (GObject* view = static_cast<GObject*>(g_weak_ref_get(&view_))) {
    g_signal_handlers_disconnect_by_data(view, this);
    g_object_unref(view);
  }
  g_weak_ref_clear(&view_);
}

void LoadWatcher::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_FINISHED) ++static_cast<LoadWatcher*>(self)->finished_;
}

bool LoadWatcher::wait_for(int count) {
  // The count runs from the watcher's creation: after one finished load, wait_for(1) returns at
  // once and wait_for(2) waits for one more.
  return turn_main_loop_until([&] { return finished_ >= count; });
}

}  // namespace vaskel::testing
