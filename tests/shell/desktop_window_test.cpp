// What the product's main window shows on the test display and offers
// to the pointer: its first frames and its context menus. These look at
// the shared display and move its one pointer, so they run one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/command_table.hpp"
#include "shell/context_menu_watch.hpp"
#include "shell/context_menus.hpp"
#include "shell/gtk_session.hpp"
#include "shell/main_window.hpp"
#include "shell/product_assets.hpp"
#include "shell/screen_pictures.hpp"
#include "shell/x_windows.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::shell {
namespace {

using nlohmann::json;
using testing::run_in_page;
using testing::turn_main_loop_for;
using testing::turn_main_loop_until;

// The product's main window; per-user folders in a temporary folder.
class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { VASKEL_REQUIRE_GTK(); }

  void open() {
    window_.emplace(context_, app::command_table());
    testing::LoadWatcher loads(view());
    window_->show();
    ASSERT_TRUE(loads.wait_for(1)) << "the page did not load";
  }

  WebKitWebView* view() { return window_->view(); }
  json page(const std::string& body) { return run_in_page(view(), body); }

  testing::TempDir folders_;
  testing::ScopedEnvironment data_{"XDG_DATA_HOME", (folders_.path() / "data").string()};
  testing::ScopedEnvironment cache_{"XDG_CACHE_HOME", (folders_.path() / "cache").string()};
  const ApplicationContext context_ = build_app_context(product_assets());
  std::optional<MainWindow> window_;
};

// Right clicks on the product's page with the pointer of the test display.
// The places that are no text field get no menu at all: WebKit's own would
// offer Back, Forward, Stop and Reload, or a link's and a selection's
// actions. A text field keeps its edit actions.
TEST_F(DesktopWindowTest, OffersOnlyEditActionsAndOnlyInTextFields) {
  open();
  testing::ContextMenuWatch watch(view());
  ASSERT_TRUE(turn_main_loop_until(
      [&] { return page("return document.querySelector('.brand-copy') !== null;") == true; }));
  // What the drive screen lacks: a text field, a link and a text to select.
  page(R"(
    const place = (element, top) => {
      Object.assign(element.style, { position: "fixed", left: "40px", top: top + "px", width: "320px",
                                     height: "40px", zIndex: "1000", background: "#222", color: "#eee" });
      document.body.append(element);
    };
    const field = document.createElement("input");
    field.id = "menu-field";
    field.value = "Nočná jazda";
    place(field, 260);
    const link = document.createElement("a");
    link.id = "menu-link";
    link.href = "vaskel://app/index.html";
    link.textContent = "A link of the page";
    place(link, 320);
    const text = document.createElement("p");
    text.id = "menu-text";
    text.textContent = "A selected text";
    place(text, 380);
    return null;
  )");
  const std::string window = testing::visible_window("--name '^Vaskel$'", std::chrono::seconds(10));
  ASSERT_FALSE(window.empty());

  const struct {
    const char* place;
    const char* selector;
    bool text_field;
  } cases[] = {
      {"the page", ".brand-copy", false},
      {"the language drop-down", ".language-switcher select", false},
      {"a link", "#menu-link", false},
      {"a selected text", "#menu-text", false},
      {"a text field", "#menu-field", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    const json centre = page("const element = document.querySelector(" +
                             json(c.selector).dump() + ");\n" + R"(
      if (element.id === "menu-text") getSelection().selectAllChildren(element);
      const box = element.getBoundingClientRect();
      return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
    )");
    const int asked = watch.asked();
    const std::string click = "xdotool mousemove --window " + window + " " +
                              std::to_string(centre[0].get<int>()) + " " +
                              std::to_string(centre[1].get<int>()) + " click 3";
    ASSERT_EQ(std::system(click.c_str()), 0);
    ASSERT_TRUE(turn_main_loop_until([&] { return watch.asked() > asked; })) << "WebKit built no menu";
    turn_main_loop_for(std::chrono::milliseconds(400));
    const std::vector<std::string> offered = testing::ContextMenuWatch::open_menu_items();
    const std::vector<WebKitContextMenuAction>& actions = watch.last_offered();
    if (c.text_field) {
      GdkPixbuf* shot = testing::picture_of_screen();
      testing::save_picture(shot, "context-menu-text-field.png");
      g_object_unref(shot);
      EXPECT_EQ(offered.size(), actions.size());
      for (auto action : {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
                          WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}) {
        EXPECT_NE(std::find(actions.begin(), actions.end(), action), actions.end()) << action;
      }
      for (auto action : actions) {
        EXPECT_TRUE(action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION || is_edit_action(action)) << action;
      }
    } else {
      EXPECT_EQ(offered, std::vector<std::string>{});
      EXPECT_EQ(actions, std::vector<WebKitContextMenuAction>{});
    }
    testing::ContextMenuWatch::close_open_menu();
    turn_main_loop_for(std::chrono::milliseconds(200));
  }
  EXPECT_STREQ(webkit_web_view_get_uri(view()), "vaskel://app/index.html");
}

// The window and its view show the page's dark background before the page
// has painted: every frame GTK paints of the window, from the first one
// until the page has loaded, is dark on the display. GTK's light grey or a
// white view would fill all of it.
TEST_F(DesktopWindowTest, IsDarkFromItsFirstFrame) {
  window_.emplace(context_, app::command_table());
  GdkRGBA background;
  webkit_web_view_get_background_color(view(), &background);
  gchar* colour = gdk_rgba_to_string(&background);
  EXPECT_STREQ(colour, "rgb(8,10,14)");
  g_free(colour);
  gboolean prefers_dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefers_dark, nullptr);
  EXPECT_TRUE(prefers_dark);

  // Each frame as the display has it, right after GTK has painted it.
  struct Frames {
    GtkWidget* window;
    std::vector<double> light_shares;
    GdkPixbuf* first = nullptr;
  } frames{GTK_WIDGET(window_->window())};
  const auto sample = +[](Frames* f) {
    GdkPixbuf* picture = testing::picture_of(f->window);
    if (picture == nullptr) return;
    f->light_shares.push_back(testing::light_share(picture));
    if (f->first == nullptr) {
      f->first = picture;
    } else {
      g_object_unref(picture);
    }
  };
  gtk_widget_realize(frames.window);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(frames.window);
  const gulong painted = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(sample), &frames);
  testing::LoadWatcher loads(view());
  window_->show();
  ASSERT_TRUE(loads.wait_for(1));
  turn_main_loop_for(std::chrono::milliseconds(300));
  g_signal_handler_disconnect(clock, painted);

  ASSERT_FALSE(frames.light_shares.empty());
  for (double share : frames.light_shares) EXPECT_LT(share, 0.2);
  testing::save_picture(frames.first, "main-window-first-frame.png");
  if (frames.first != nullptr) g_object_unref(frames.first);
}

}  // namespace
}  // namespace vaskel::shell
