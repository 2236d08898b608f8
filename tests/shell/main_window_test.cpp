/*
 * Opens real main windows on the test display and checks them from two sides: GTK and WebKit
 * getters tell what the window does, and scripts run in the page tell what the page sees. The
 * fixture points the per-user folders at a temporary folder; open() then builds the context and
 * the window, adds the recorder, shows the window and waits for the page. The window's events
 * arrive only while a test turns the main loop, so late effects are awaited with the
 * turn_main_loop functions. Each test asks for GTK first, since open() already needs a display.
 */
#include "shell/main_window.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/command_table.hpp"
#include "app/product.hpp"
#include "shell/gtk_session.hpp"
#include "shell/harness_assets.hpp"
#include "shell/product_assets.hpp"
#include "shell/screen_pictures.hpp"
#include "shell/security_policy.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"
#include "support/test_commands.hpp"

namespace vaskel::shell {
namespace {

using nlohmann::json;
using testing::run_in_page;
using testing::test_command_table;
using testing::turn_main_loop_for;
using testing::turn_main_loop_until;

// Records the page's policy violations and errors from the start of every
// document, before the page's own script runs.
constexpr const char* kRecorder = R"(
  window.__violations = [];
  window.__errors = [];
  document.addEventListener("securitypolicyviolation",
      (e) => window.__violations.push(
          { directive: e.violatedDirective, blocked: e.blockedURI, policy: e.originalPolicy }));
  window.addEventListener("error", (e) => window.__errors.push(String(e.message)));
)";

// A real main window on the test display, with its page loaded from the
// custom scheme; per-user folders in a temporary folder.
class MainWindowTest : public ::testing::Test {
 protected:
  // Builds a fresh context and window on the same folders. A second call in one test must come
  // after window_.reset(), because replacing the context destroys the one the old window was built
  // from.
  void open(EmbeddedAssetTable assets, std::span<const app::Command> table) {
    context_.emplace(build_app_context(std::move(assets)));
    window_.emplace(*context_, table);
    // Injected into the top frame only, so what happens inside an iframe is not recorded. It has
    // to be added before the loop turns and the document starts.
    WebKitUserScript* recorder = webkit_user_script_new(
        kRecorder, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view()),
                                           recorder);
    // The content manager holds its own reference, so this one is given back.
    webkit_user_script_unref(recorder);
    // Made before the loop turns, so that the end of the first load cannot slip by uncounted.
    testing::LoadWatcher loads(view());
    window_->show();
    ASSERT_TRUE(loads.wait_for(1)) << "the page did not load";
  }

  // The test harness's page, once its bridge module has run: a finished
  // load does not promise that, and on a busy machine the first script
  // could find no bridge yet.
  void open_harness() {
    open(testing::harness_assets(), test_command_table());
    ASSERT_TRUE(testing::wait_for_harness_bridge(view())) << "the page's bridge did not start";
  }

  void TearDown() override {
    // The window goes before the context it was built from, and both go while the temporary
    // folders and the variables naming them still stand.
    window_.reset();
    context_.reset();
  }

  WebKitWebView* view() { return window_->view(); }
  json page(const std::string& body) { return run_in_page(view(), body); }

  // Declared first because the two variables below take their values from its path; members are
  // destroyed in reverse, so the folder also goes last.
  testing::TempDir folders_;
  testing::ScopedEnvironment data_{"XDG_DATA_HOME", (folders_.path() / "data").string()};
  testing::ScopedEnvironment cache_{"XDG_CACHE_HOME", (folders_.path() / "cache").string()};
  std::optional<ApplicationContext> context_;
  std::optional<MainWindow> window_;
};

// Saves what the window shows, for people to look at.
void save_screenshot(GtkWindow* window, const std::string& name) {
  GdkPixbuf* shot = testing::picture_of(GTK_WIDGET(window));
  // No picture means no file, and the test goes on: the screenshot is an aid, not a check.
  if (shot == nullptr) return;
  testing::save_picture(shot, name);
  g_object_unref(shot);
}

TEST_F(MainWindowTest, ShowsTheProductsPageFromTheCustomSchemeUnderItsPolicy) {
  VASKEL_REQUIRE_GTK();
  open(product_assets(), app::command_table());
  EXPECT_STREQ(webkit_web_view_get_uri(view()), "vaskel://app/index.html");
  // A finished load does not mean the page's script has drawn its content, so the brand text is
  // polled for before anything else is read.
  ASSERT_TRUE(turn_main_loop_until([&] {
    return page("return document.querySelector('.brand-copy strong')?.textContent ?? null;") == "Vaskel";
  }));
  EXPECT_EQ(page("return document.title;"), "Vaskel");
  EXPECT_EQ(page("return window.__violations;"), json::array());
  EXPECT_EQ(page("return window.__errors;"), json::array());

  // The policy in force is the one the scheme sent: a blocked inline script
  // reports it.
  const json blocked = page(R"(
    const script = document.createElement("script");
    script.textContent = "window.__inlineRan = true;";
    document.body.append(script);
    for (let i = 0; i < 100 && window.__violations.length < 1; i++) {
      await new Promise((r) => setTimeout(r, 50));
    }
    return { ran: window.__inlineRan === true, violations: window.__violations };
  )");
  EXPECT_EQ(blocked["ran"], false);
  // The list was empty above, so this one entry belongs to the script just added.
  ASSERT_EQ(blocked["violations"].size(), 1u);
  EXPECT_EQ(blocked["violations"][0]["directive"], "script-src-elem");
  // The expected policy is computed anew from the embedded page's hashes, so a change to the
  // page's inline parts moves both sides together.
  EXPECT_EQ(blocked["violations"][0]["policy"],
            content_security_policy(context_->assets.hash_sources_for_page("/index.html")));

  GtkWindow* window = window_->window();
  EXPECT_STREQ(gtk_window_get_title(window), "Vaskel");
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  EXPECT_EQ(width, 1180);
  EXPECT_EQ(height, 820);
  // The list is the caller's to free, the icons in it are not.
  GList* icons = gtk_window_get_icon_list(window);
  EXPECT_EQ(g_list_length(icons), 6u);
  g_list_free(icons);
  // The page may not open the web inspector, nor be a target for drops.
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view())));
  EXPECT_EQ(gtk_drag_dest_get_target_list(GTK_WIDGET(view())), nullptr);

  // Gives the page time to paint before the picture is taken.
  turn_main_loop_for(std::chrono::milliseconds(300));
  save_screenshot(window, "main-window.png");
}

TEST_F(MainWindowTest, AnswersCommandsWithChannelsAndEventsThroughThePagesBridge) {
  VASKEL_REQUIRE_GTK();
  open_harness();
  // One script makes the calls one after another, each awaited, so the order of the results is
  // fixed. The text sent to test_echo holds quotes, accents and a closing script tag, which must
  // come back unchanged through both directions of the bridge.
  const json outcome = page(R"(
    const bridge = globalThis.vaskelBridge;
    const echo = await bridge.invoke("test_echo", { text: "Dvojička \"ž\" </script>" });
    const rejected = await bridge.invoke("test_fail", { reason: "planned" }).catch((e) => e);
    const order = [];
    const progress = new bridge.Channel((m) => order.push(m));
    const sent = await bridge.invoke("test_progress", { count: 3, onProgress: progress })
        .then((v) => { order.push("answer"); return v; });
    const events = [];
    const stop = await bridge.listen("vaskel://test-event", (e) => events.push(e));
    const emitted = await bridge.invoke("test_emit", { text: "hi" });
    stop();
    await bridge.invoke("test_emit", { text: "after unlisten" });
    const unknown = await bridge.invoke("no_such_command").catch((e) => e);
    const shell = await bridge.invoke("plugin:window|set_size", { width: 10 }).catch((e) => e);
    return { echo, rejected, kind: typeof rejected, order, sent, events, emitted, unknown, shell,
             violations: window.__violations };
  )");
  EXPECT_EQ(outcome["echo"]["text"], "Dvojička \"ž\" </script>");
  // Synchronous commands run on the command worker, not the window's thread.
  EXPECT_NE(outcome["echo"]["thread"], testing::thread_label());
  // A failed command rejects with a plain string, not an Error object; the kind below pins that
  // down.
  EXPECT_EQ(outcome["rejected"], "Test failure: planned");
  EXPECT_EQ(outcome["kind"], "string");
  // The answer is pushed to the same array as the channel's messages, so its last place shows that
  // the three steps arrived before the promise resolved.
  EXPECT_EQ(outcome["order"], json::parse(R"([{"step":1},{"step":2},{"step":3},"answer"])"));
  EXPECT_EQ(outcome["sent"], json::parse(R"({"sent":3})"));
  // test_emit ran twice, but stop() came before the second call, so just the first event is here.
  EXPECT_EQ(outcome["events"],
            json::parse(R"([{"event":"vaskel://test-event","payload":{"text":"hi"}}])"));
  EXPECT_EQ(outcome["emitted"], nullptr);
  EXPECT_EQ(outcome["unknown"], "Command no_such_command not found");
  EXPECT_EQ(outcome["shell"], "Command plugin:window|set_size not found");
  EXPECT_EQ(outcome["violations"], json::array());
}

TEST_F(MainWindowTest, BlocksInlineScriptsAndHandlers) {
  VASKEL_REQUIRE_GTK();
  open_harness();
  // The script is added before the image, which fixes the order of the two violations checked
  // below. Awaiting the image's error event gives the onerror attribute its chance to run. Reports
  // may come later still, so the page polls up to 100 times 50 ms, 5 seconds, well inside the 15
  // seconds run_in_page allows.
  const json outcome = page(R"(
    const script = document.createElement("script");
    script.textContent = "window.__inlineRan = true;";
    document.body.append(script);
    const handler = document.createElement("img");
    handler.setAttribute("onerror", "window.__handlerRan = true;");
    const failed = new Promise((r) => handler.addEventListener("error", r));
    handler.src = "vaskel://app/missing.png";
    document.body.append(handler);
    await failed;
    for (let i = 0; i < 100 && window.__violations.length < 2; i++) {
      await new Promise((r) => setTimeout(r, 50));
    }
    return { inline: window.__inlineRan === true, handler: window.__handlerRan === true,
             violations: window.__violations };
  )");
  EXPECT_EQ(outcome["inline"], false);
  EXPECT_EQ(outcome["handler"], false);
  ASSERT_EQ(outcome["violations"].size(), 2u) << outcome["violations"];
  EXPECT_EQ(outcome["violations"][0]["directive"], "script-src-elem");
  EXPECT_EQ(outcome["violations"][1]["directive"], "script-src-attr");
}

TEST_F(MainWindowTest, StaysOnTheAppsPageWhateverThePageTriesToOpen) {
  VASKEL_REQUIRE_GTK();
  open_harness();
  // The marker lives in this document's window object, so any navigation, even one back to the
  // same address, would lose it.
  page("window.__marker = 'still here'; return null;");
  const char* attempts[] = {
      "location.href = 'file:///etc/hostname';",
      "location.href = 'https://example.com/';",
      "location.href = 'vaskel://other/index.html';",
      "window.__opened = window.open('vaskel://app/index.html');",
      "const frame = document.createElement('iframe'); frame.src = 'file:///etc/hostname';"
      " document.body.append(frame);",
  };
  for (const char* attempt : attempts) {
    SCOPED_TRACE(attempt);
    // Each attempt ends by returning null, so that the script has a plain result to hand back.
    page(std::string(attempt) + " return null;");
    // A navigation starts after the script has returned; without this wait the address would be
    // read before anything could have changed.
    turn_main_loop_for(std::chrono::milliseconds(300));
    EXPECT_STREQ(webkit_web_view_get_uri(view()), "vaskel://app/index.html");
    EXPECT_EQ(page("return window.__marker;"), "still here");
  }
  // A refused window.open gives null; a window that had opened would not.
  EXPECT_EQ(page("return window.__opened ?? null;"), nullptr);
}

void give_dragged_file(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                       gpointer) {
  // The list of URIs ends with a null pointer.
  gchar* uris[] = {const_cast<gchar*>("file:///etc/hostname"), nullptr};
  gtk_selection_data_set_uris(data, uris);
}

// A file dragged from another window and dropped on the page: a real drag
// of the pointer on the test display.
TEST_F(MainWindowTest, ChangesNothingWhenAFileIsDroppedOnThePage) {
  VASKEL_REQUIRE_GTK();
  open_harness();
  page(R"(
    window.__marker = "still here";
    window.__dragEvents = 0;
    for (const type of ["dragenter", "dragover", "drop"]) {
      document.addEventListener(type, () => window.__dragEvents++);
    }
    return null;
  )");

  // The drag source: a small window offering a file as a URI list.
  struct Source {
    bool began = false;
    bool ended = false;
  } source;
  GtkWidget* source_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(source_window), box);
  // With its corner at 0,0 and a size of 100 by 80, the source has its middle at 50,40, where the
  // pointer presses the button.
  gtk_window_set_default_size(GTK_WINDOW(source_window), 100, 80);
  gtk_window_move(GTK_WINDOW(source_window), 0, 0);
  GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(give_dragged_file), nullptr);
  g_signal_connect(box, "drag-begin",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer s) {
                     static_cast<Source*>(s)->began = true;
                   }),
                   &source);
  g_signal_connect(box, "drag-end",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer s) {
                     static_cast<Source*>(s)->ended = true;
                   }),
                   &source);
  gtk_widget_show_all(source_window);
  turn_main_loop_for(std::chrono::milliseconds(300));

  int x = 0, y = 0;
  gtk_window_get_position(window_->window(), &x, &y);
  // 590 and 410 are half of the window's 1180 by 820, so a window at 100,50 gets the drop at
  // 690,460, in the middle of the page.
  const std::string target = std::to_string(x + 590) + " " + std::to_string(y + 410);
  // GTK starts a drag only once the pointer has moved past its threshold, 8 pixels by default,
  // with the button held; the step from 50,40 to 60,50 moves 10 each way.
  const std::string steps[] = {"mousemove 50 40", "mousedown 1", "mousemove 60 50",
                               "mousemove 200 200", "mousemove " + target,
                               "mousemove " + target, "mouseup 1"};
  for (const std::string& step : steps) {
    ASSERT_EQ(std::system(("xdotool " + step).c_str()), 0) << step;
    // The source window lives in this same process, so the loop must handle each pointer event
    // before the next is sent.
    turn_main_loop_for(std::chrono::milliseconds(150));
  }
  // The source gets drag-end whether or not the drop was accepted, so this wait also ends when the
  // page refuses the file.
  ASSERT_TRUE(turn_main_loop_until([&] { return source.ended; })) << "the drag did not end";
  // Without this, a drag that never started could pass for one the page ignored.
  EXPECT_TRUE(source.began);
  turn_main_loop_for(std::chrono::milliseconds(300));

  EXPECT_STREQ(webkit_web_view_get_uri(view()), "vaskel://app/index.html");
  EXPECT_EQ(page("return window.__marker;"), "still here");
  EXPECT_EQ(page("return window.__dragEvents;"), 0);
  gtk_widget_destroy(source_window);
}

// The page's stored data (its chosen language) lives in the per-user data
// folder and is there again for the next window.
TEST_F(MainWindowTest, KeepsThePagesStoredDataForTheNextStart) {
  VASKEL_REQUIRE_GTK();
  open(product_assets(), app::command_table());
  page("localStorage.setItem('vaskel-language', 'de'); return null;");
  // Closes the first window but leaves its context until the next open(); turning the loop
  // afterwards gives WebKit time to write the storage to disk.
  window_.reset();
  turn_main_loop_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(std::filesystem::exists(folders_.path() / "data" /
                                      std::string(app::kApplicationIdentifier) / "webview"));
  // The environment still names the same folders, so the new context and window find what the
  // first ones stored.
  open(product_assets(), app::command_table());
  EXPECT_EQ(page("return localStorage.getItem('vaskel-language');"), "de");
}

// The window's loop goes on while a synchronous command works: a timer of
// the main loop fires while the call is still unanswered.
TEST_F(MainWindowTest, KeepsTheMainLoopRunningWhileACommandWorks) {
  VASKEL_REQUIRE_GTK();
  open_harness();
  struct Ticks {
    app::PageBridge* bridge;
    int while_running = 0;
  } ticks{&window_->bridge()};
  // The promise is not awaited here: the script returns at once, and the answer lands in
  // window.__slept when the command is done.
  page(R"(
    window.__slept = null;
    globalThis.vaskelBridge.invoke("test_sleep", { ms: 1500 }).then((v) => window.__slept = v);
    return null;
  )");
  // The call must have reached the bridge first; otherwise the wait for zero below could succeed
  // before the command had even begun.
  ASSERT_TRUE(turn_main_loop_until([&] { return window_->bridge().unanswered() == 1; }));
  const guint timer = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto& t = *static_cast<Ticks*>(data);
        // Counts just the ticks during the call. At 50 ms, a command of 1500 ms leaves room for
        // about 30, and the test asks for one, so a slow machine passes too.
        if (t.bridge->unanswered() == 1) ++t.while_running;
        return G_SOURCE_CONTINUE;
      },
      &ticks);
  ASSERT_TRUE(turn_main_loop_until([&] { return window_->bridge().unanswered() == 0; }));
  // The callback asks to be called again each time, so the timer runs until it is removed here; it
  // points at a local variable.
  g_source_remove(timer);
  EXPECT_GE(ticks.while_running, 1);
  // The bridge counts the call as answered before the page's own then() need have run, so the
  // value is waited for separately.
  ASSERT_TRUE(turn_main_loop_until([&] { return page("return window.__slept;") != nullptr; }));
  EXPECT_EQ(page("return window.__slept.slept;"), 1500);
}

TEST_F(MainWindowTest, ClosesOnlyOnceTheRunningCommandHasAnswered) {
  VASKEL_REQUIRE_GTK();
  open_harness();
  page(R"(
    window.__answer = null;
    globalThis.vaskelBridge.invoke("test_sleep", { ms: 1500 }).then((v) => window.__answer = v);
    return null;
  )");
  ASSERT_TRUE(turn_main_loop_until([&] { return window_->bridge().unanswered() == 1; }));
  gtk_window_close(window_->window());
  // GTK delivers the close request from the loop, so it has to turn for the request to arrive; 200
  // ms is far less than the command's 1500.
  turn_main_loop_for(std::chrono::milliseconds(200));
  ASSERT_NE(window_->window(), nullptr) << "closed while the command ran";
  struct Probe {
    MainWindow* window;
    // Stays 99 if the destroy handler does not run, so the comparison with 0 cannot pass by
    // accident.
    std::size_t unanswered_at_close = 99;
  } probe{&*window_};
  // Connected swapped, so the probe arrives as the first argument. The count is read during the
  // destruction itself, since a reading afterwards would not tell whether the answer or the close
  // came first.
  g_signal_connect_swapped(window_->window(), "destroy",
                           G_CALLBACK(+[](gpointer data) {
                             auto& p = *static_cast<Probe*>(data);
                             p.unanswered_at_close = p.window->bridge().unanswered();
                           }),
                           &probe);
  // The MainWindow object outlives its GTK window and then reports a null one, which is the sign
  // of the finished close.
  ASSERT_TRUE(turn_main_loop_until([&] { return window_->window() == nullptr; }));
  EXPECT_EQ(probe.unanswered_at_close, 0u);
}

}  // namespace
}  // namespace vaskel::shell
