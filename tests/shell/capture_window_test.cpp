// The Spotify capture in the real desktop shell: the main window with the
// product's commands calls load_spotify_track_list, and the real capture
// window opens the stand-in web player at https://open.spotify.com (the
// tests alone point the capture view at the loopback stand-in), runs the
// capture script and is destroyed again.
#include "shell/capture_windows.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "app/command_table.hpp"
#include "common/file_io.hpp"
#include "shell/context_menu_watch.hpp"
#include "shell/gtk_session.hpp"
#include "shell/harness_assets.hpp"
#include "shell/main_window.hpp"
#include "shell/web_player_stand_in.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::run_in_page;
using testing::turn_main_loop_for;
using testing::turn_main_loop_until;

const std::string kId = "37i9dQZF1DXcBWIGoYBM5M";
const std::string kStalledId = "0000000000stalled";
// Outside text with quotes, markup and a backslash: it reaches the main
// window's page only inside JSON.
const std::string kPlaylistName = "Nočná   \"jazda\" </script><b>'); \\ x";
const std::string kCapturedName = "Nočná \"jazda\" </script><b>'); \\ x";

// The stand-in page's settings (see ui/e2e/spotify/fixture.ts): rows of
// the kinds the script reads.
json playlist_settings(std::string name, json extra = json::object(), int count = 12) {
  json rows = json::array();
  for (int position = 1; position <= count; ++position) {
    const std::string title = "Pieseň " + std::to_string(position);
    switch (position % 3) {
      case 0:
        rows.push_back({{"kind", "links"}, {"title", title}, {"artists", {"Ľudo", "Hosť " + std::to_string(position)}}});
        break;
      case 1:
        rows.push_back({{"kind", "lines"}, {"title", title}, {"artist", "Skupina"}});
        break;
      default:
        rows.push_back({{"kind", "label"}, {"title", title}, {"artist", "Speváčka"}});
    }
  }
  json settings = {{"name", std::move(name)}, {"countText", std::to_string(count) + " skladieb"}, {"rows", rows}};
  settings.update(extra);
  return settings;
}

std::string playlist_lines(int count = 12) {
  std::string lines;
  for (int position = 1; position <= count; ++position) {
    const std::string title = "Pieseň " + std::to_string(position);
    const std::string artist = position % 3 == 0 ? "Ľudo, Hosť " + std::to_string(position)
                               : position % 3 == 1 ? "Skupina"
                                                   : "Speváčka";
    lines += artist + " - " + title + "\r\n";
  }
  return lines;
}

std::size_t offscreen_windows() {
  std::size_t count = 0;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    if (GTK_IS_OFFSCREEN_WINDOW(item->data)) ++count;
  }
  g_list_free(toplevels);
  return count;
}

// The view of the one capture window there is, or null.
GtkWidget* capture_view() {
  GtkWidget* view = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    if (GTK_IS_OFFSCREEN_WINDOW(item->data)) view = gtk_bin_get_child(GTK_BIN(item->data));
  }
  g_list_free(toplevels);
  return view;
}

// A loopback port that refuses every connection while this exists: bound,
// so no one else takes it, and never listening.
class RefusingPort {
 public:
  RefusingPort()
      : socket_(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
                             nullptr)) {
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
    EXPECT_TRUE(g_socket_bind(socket_, any_port, FALSE, nullptr));
    GSocketAddress* bound = g_socket_get_local_address(socket_, nullptr);
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(any_port);
    g_object_unref(loopback);
  }
  ~RefusingPort() {
    g_socket_close(socket_, nullptr);
    g_object_unref(socket_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  GSocket* socket_;
  guint16 port_ = 0;
};

mode_t permission_bits(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

class CaptureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::gtk_ready()) GTEST_SKIP() << "no display for GTK";
    stand_in_.emplace();
    stand_in_->add_playlist(kId, playlist_settings(kPlaylistName, {{"report", true}}).dump());
    stand_in_->add_playlist(kStalledId, playlist_settings("Stojí", {{"noTrackList", true}}).dump());
    context_.emplace(build_app_context(testing::harness_assets()));
    open_main_window(stand_in_->network());
  }

  // The main window, its page listening for the capture's progress; its
  // capture views reach the network as `network` says.
  void open_main_window(CaptureNetwork network) {
    window_.reset();
    window_.emplace(*context_, app::command_table(), std::move(network));
    testing::LoadWatcher loads(window_->view());
    window_->show();
    ASSERT_TRUE(loads.wait_for(1)) << "the page did not load";
    ASSERT_TRUE(testing::wait_for_harness_bridge(window_->view()));
    page(R"(
      window.__progress = [];
      await globalThis.vaskelBridge.listen("vaskel://spotify-progress",
                                           (e) => window.__progress.push(e.payload));
      window.__answers = {};
      return null;
    )");
  }

  void TearDown() override {
    window_.reset();
    context_.reset();
    // The capture views' web processes let go of their connections.
    turn_main_loop_for(milliseconds(200));
    stand_in_.reset();
  }

  json page(const std::string& body) { return run_in_page(window_->view(), body); }

  // Starts the command from the page; its answer lands in
  // window.__answers[key] as {ok, value} or {ok, error}.
  void start_capture(const std::string& key, const std::string& url) {
    page("const key = " + json(key).dump() + ";\n" + "const url = " + json(url).dump() + ";\n" + R"(
      delete window.__answers[key];
      globalThis.vaskelBridge.invoke("load_spotify_track_list", { url, language: "sk" }).then(
          (value) => { window.__answers[key] = { ok: true, value }; },
          (error) => { window.__answers[key] = { ok: false, error }; });
      return null;
    )");
  }

  json wait_for_answer(const std::string& key, std::chrono::milliseconds limit = seconds(90)) {
    json answer;
    const bool answered = turn_main_loop_until(
        [&] {
          answer = page("return window.__answers[" + json(key).dump() + "] ?? null;");
          return !answer.is_null();
        },
        limit);
    EXPECT_TRUE(answered) << "no answer for " << key;
    return answer;
  }

  json capture(const std::string& url) {
    start_capture("only", url);
    return wait_for_answer("only");
  }

  // Every capture window is destroyed once its capture has ended.
  void expect_no_capture_window_left() {
    EXPECT_TRUE(turn_main_loop_until([&] { return window_->capture_windows().count() == 0; }, seconds(5)));
    EXPECT_EQ(offscreen_windows(), 0u);
  }

  testing::TempDir folders_;
  testing::ScopedEnvironment data_{"XDG_DATA_HOME", (folders_.path() / "data").string()};
  testing::ScopedEnvironment cache_{"XDG_CACHE_HOME", (folders_.path() / "cache").string()};
  testing::ScopedEnvironment runtime_{"XDG_RUNTIME_DIR", (folders_.path() / "run").string()};
  std::optional<testing::WebPlayerStandIn> stand_in_;
  std::optional<ApplicationContext> context_;
  std::optional<MainWindow> window_;
};

TEST_F(CaptureWindowTest, CapturesThePlaylistPageWithProgressInTheMainWindow) {
  const json answer = capture("https://open.spotify.com/playlist/" + kId + "?si=x");
  ASSERT_EQ(answer["ok"], true) << answer;
  const json& file = answer["value"];
  const std::string path = file["path"];
  EXPECT_TRUE(std::regex_match(path, std::regex((folders_.path() / "run/vaskel").string() + "/spotify-" + kId +
                                                "-[0-9]+-[0-9]+\\.txt")))
      << path;
  EXPECT_EQ(file, (json{{"path", path},
                        {"fileName", "Spotify \xE2\x80\x93 " + kCapturedName},
                        {"lineCount", 12},
                        {"sourceKind", "spotify"},
                        {"playlistName", kCapturedName}}));
  EXPECT_EQ(read_file_bytes(path).value(), playlist_lines());

  const json progress = page("return window.__progress;");
  ASSERT_GE(progress.size(), 4u) << progress;
  EXPECT_EQ(progress.front(), (json{{"loaded", 0}, {"expected", 0}, {"playlistName", "Spotify playlist"}}));
  EXPECT_EQ(progress.back(), (json{{"loaded", 12}, {"expected", 12}, {"playlistName", kCapturedName}}));

  expect_no_capture_window_left();
  const fs::path data_folder = folders_.path() / "data" / context_->configuration.identifier /
                               "spotify-capture-webview";
  EXPECT_EQ(permission_bits(data_folder), 0700u);
  // The view went nowhere but the web player. Its page had no way to the
  // program's commands, and was shown as a visible page whose animation
  // frames run, so a virtualised list renders as it is scrolled; its
  // dialogs returned at once, its permissions were refused.
  EXPECT_EQ(std::set<std::string>(stand_in_->proxied().begin(), stand_in_->proxied().end()),
            std::set<std::string>{"CONNECT open.spotify.com:443"});
  EXPECT_EQ(stand_in_->requested(),
            (std::vector<std::string>{"/playlist/" + kId,
                                      "/report/undefined/visible/animating/no-cookie/returned/denied/denied"}));
}

// The stand-in page starts downloads, a pop-up, a frame of another site, a
// navigation to another site, to the web player over http, and a redirect
// away: none of it happens, and the page stays to finish the capture.
TEST_F(CaptureWindowTest, RefusesPopUpsForeignFramesAndNavigationsWhileCapturing) {
  const std::string id = "1111111111leaving";
  stand_in_->add_playlist(id, playlist_settings("Odchod", {{"tryToLeave", true}}, 60).dump());
  start_capture("leaving", "https://open.spotify.com/playlist/" + id);
  std::size_t most_windows = 0;
  json answer;
  ASSERT_TRUE(turn_main_loop_until(
      [&] {
        most_windows = std::max(most_windows, offscreen_windows());
        answer = page("return window.__answers.leaving ?? null;");
        return !answer.is_null();
      },
      seconds(90)));
  ASSERT_EQ(answer["ok"], true) << answer;
  EXPECT_EQ(read_file_bytes(answer["value"]["path"].get<std::string>()).value(), playlist_lines(60));
  EXPECT_EQ(most_windows, 1u);
  expect_no_capture_window_left();
  EXPECT_EQ(std::set<std::string>(stand_in_->proxied().begin(), stand_in_->proxied().end()),
            std::set<std::string>{"CONNECT open.spotify.com:443"});
  // The same-site navigation was followed; its redirect to another site was
  // not. A download is cancelled, at the latest once it has started.
  std::set<std::string> requested(stand_in_->requested().begin(), stand_in_->requested().end());
  requested.erase("/download");
  EXPECT_EQ(requested, (std::set<std::string>{"/playlist/" + id, "/redirect-away"}));
  for (const char* folder : {g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD), g_get_home_dir()}) {
    if (folder != nullptr) {
      EXPECT_FALSE(fs::exists(fs::path(folder) / "vaskel-download-test.bin")) << folder;
    }
  }
}

// The capture view keeps its profile in its data folder: the web player's
// cookie from one capture is there for the next.
TEST_F(CaptureWindowTest, KeepsTheWebPlayersStoredStateForTheNextCapture) {
  for (int capture_number = 0; capture_number < 2; ++capture_number) {
    const json answer = capture("https://open.spotify.com/playlist/" + kId);
    ASSERT_EQ(answer["ok"], true) << answer;
    expect_no_capture_window_left();
  }
  const auto& requested = stand_in_->requested();
  EXPECT_EQ(std::vector<std::string>(requested.begin() + 2, requested.end()),
            (std::vector<std::string>{"/playlist/" + kId,
                                      "/report/undefined/visible/animating/visited=yes/returned/denied/denied"}));
}

TEST_F(CaptureWindowTest, DestroysTheWindowWhenTheCaptureFails) {
  const std::string id = "2222222222nocount";
  stand_in_->add_playlist(id, playlist_settings("N", {{"countText", nullptr}, {"rowCount", nullptr}}).dump());
  const json answer = capture("https://open.spotify.com/playlist/" + id);
  EXPECT_EQ(answer, (json{{"ok", false}, {"error", "SPOTIFY_SCROLL_COUNT_MISSING"}}));
  expect_no_capture_window_left();
  // No temporary list for a failed capture.
  EXPECT_FALSE(fs::exists(folders_.path() / "run" / "vaskel"));
}

TEST_F(CaptureWindowTest, ASecondCaptureFirstDestroysTheFirstOnesWindow) {
  // The first page never shows its track list: its script would wait 20 s.
  start_capture("first", "https://open.spotify.com/playlist/" + kStalledId);
  ASSERT_TRUE(turn_main_loop_until([&] { return window_->capture_windows().count() == 1; }));
  turn_main_loop_for(milliseconds(500));
  const auto started = std::chrono::steady_clock::now();
  start_capture("second", "https://open.spotify.com/playlist/" + kId);

  const json first = wait_for_answer("first");
  EXPECT_EQ(first, (json{{"ok", false}, {"error", "SPOTIFY_SCROLL_TIMEOUT: loaded=0 expected=0"}}));
  // Ended by its window's destruction, not by the script's 20 s wait.
  EXPECT_LT(std::chrono::steady_clock::now() - started, seconds(10));
  const json second = wait_for_answer("second");
  ASSERT_EQ(second["ok"], true) << second;
  EXPECT_EQ(second["value"]["lineCount"], 12);
  expect_no_capture_window_left();
}

// Closing the main window during a capture ends the capture at once rather
// than after its time limit; the window closes once it is answered.
TEST_F(CaptureWindowTest, ClosingTheMainWindowEndsARunningCapture) {
  start_capture("stalled", "https://open.spotify.com/playlist/" + kStalledId);
  ASSERT_TRUE(turn_main_loop_until([&] { return window_->capture_windows().count() == 1; }));
  turn_main_loop_for(milliseconds(500));
  gtk_window_close(window_->window());
  EXPECT_TRUE(turn_main_loop_until([&] { return window_->window() == nullptr; }, seconds(10)));
  EXPECT_EQ(window_->capture_windows().count(), 0u);
  EXPECT_EQ(offscreen_windows(), 0u);
}

// A playlist page that cannot load at all (no network: the proxy refuses
// every connection; TLS refused: nobody vouches for the stand-in's
// certificate) ends the capture at once, with the failure the page shows as
// the advice to check the internet connection, not after the time limit.
TEST_F(CaptureWindowTest, EndsAtOnceWhenThePlaylistPageCannotLoad) {
  const RefusingPort refusing;
  CaptureNetwork untrusted = stand_in_->network();
  untrusted.certificate_pem.clear();
  const struct {
    const char* name;
    CaptureNetwork network;
  } cases[] = {
      {"no network", CaptureNetwork{refusing.address(), "", ""}},
      {"TLS refused", untrusted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open_main_window(c.network);
    if (HasFatalFailure()) return;
    const auto started = std::chrono::steady_clock::now();
    const json answer = capture("https://open.spotify.com/playlist/" + kId);
    EXPECT_EQ(answer, (json{{"ok", false}, {"error", "SPOTIFY_SCROLL_PAGE_NOT_READY"}}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, seconds(10));
    expect_no_capture_window_left();
    EXPECT_EQ(page("return window.__progress;").back(),
              (json{{"loaded", 0}, {"expected", 0}, {"playlistName", "Spotify playlist"}}));
  }
  EXPECT_EQ(stand_in_->requested(), std::vector<std::string>{});
}

// The page's frames: one of the web player is shown; one whose load fails
// does not end the capture; one of another site, though served here, is
// refused like every navigation to another host, since WebKitGTK does not
// tell a frame's navigation from the top frame's before it starts.
TEST_F(CaptureWindowTest, ShowsTheWebPlayersFramesAndOutlivesAFailedOne) {
  const std::string id = "3333333333framed";
  const json frames = {"/frame", "https://open.spotify.com:8443/frame",
                       std::string("https://") + testing::kSecondSiteHost + "/frame"};
  stand_in_->add_playlist(id, playlist_settings("Rámy", {{"frames", frames}}).dump());
  const json answer = capture("https://open.spotify.com/playlist/" + id);
  ASSERT_EQ(answer["ok"], true) << answer;
  EXPECT_EQ(read_file_bytes(answer["value"]["path"].get<std::string>()).value(), playlist_lines());
  expect_no_capture_window_left();
  EXPECT_EQ(std::set<std::string>(stand_in_->proxied().begin(), stand_in_->proxied().end()),
            (std::set<std::string>{"CONNECT open.spotify.com:443", "CONNECT open.spotify.com:8443"}));
  EXPECT_EQ(stand_in_->requested(), (std::vector<std::string>{"/playlist/" + id, "/frame"}));
}

// Nobody sees the capture window, yet a right click there opens no
// browser menu either.
TEST_F(CaptureWindowTest, OpensNoBrowserMenuInTheCaptureWindow) {
  start_capture("stalled", "https://open.spotify.com/playlist/" + kStalledId);
  ASSERT_TRUE(turn_main_loop_until([&] { return capture_view() != nullptr; }));
  GtkWidget* view = capture_view();
  ASSERT_TRUE(turn_main_loop_until([&] {
    return webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(view)) == 1.0 &&
           !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view));
  })) << "the playlist page did not load";
  testing::ContextMenuWatch watch(WEBKIT_WEB_VIEW(view));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* click = gdk_event_new(type);
    click->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    click->button.send_event = TRUE;
    click->button.time = GDK_CURRENT_TIME;
    click->button.x = 200;
    click->button.y = 200;
    click->button.button = 3;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    gdk_event_set_device(click, gdk_seat_get_pointer(seat));
    gtk_widget_event(view, click);
    gdk_event_free(click);
  }
  ASSERT_TRUE(turn_main_loop_until([&] { return watch.asked() == 1; })) << "WebKit built no menu";
  turn_main_loop_for(milliseconds(400));
  EXPECT_EQ(testing::ContextMenuWatch::open_menu_items(), std::vector<std::string>{});
  EXPECT_EQ(watch.last_offered(), std::vector<WebKitContextMenuAction>{});
}

}  // namespace
}  // namespace vaskel::shell
