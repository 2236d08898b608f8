// The import wizard in the product's window, worked by the keyboard of the
// test display as a DJ would: Tab and Shift+Tab go round the wizard's own
// controls and never reach the page behind its backdrop, and when the
// review arrives, at each step forward and back and after a refused write,
// the focus is on the step's heading or its primary action, where one
// Enter keeps the import. The keys go to the focused window of the shared display, so
// this runs alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk_session.hpp"
#include "shell/main_window.hpp"
#include "shell/picker_stand_ins.hpp"
#include "shell/product_assets.hpp"
#include "shell/screen_pictures.hpp"
#include "shell/x_windows.hpp"
#include "support/engine_library.hpp"
#include "support/scoped_environment.hpp"
#include "support/fixture_files.hpp"
#include "support/preview_library.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::shell {
namespace {

using nlohmann::json;
using testing::picked_paths;
using testing::run_in_page;
using testing::turn_main_loop_until;

class WizardFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VASKEL_REQUIRE_GTK();
  }

  json page(const std::string& body) { return run_in_page(window_->view(), body); }
  bool page_until(const std::string& condition) {
    return turn_main_loop_until([&] { return page("return " + condition + ";") == true; });
  }

  // Presses `keys` (one key, or one with modifiers, "shift+Tab") on the
  // display and waits until the page has seen each of them go up; answers
  // where the focus is then.
  std::string press(const std::string& keys) {
    const int before = page("return window.__keysUp;").get<int>();
    const auto count = 1 + std::count(keys.begin(), keys.end(), '+');
    EXPECT_EQ(std::system(("timeout 60 xdotool key --clearmodifiers " + keys).c_str()), 0) << keys;
    EXPECT_TRUE(page_until("window.__keysUp >= " + std::to_string(before + count))) << keys << " never reached the page";
    return page(R"(
      const element = document.activeElement;
      const what = [element.tagName.toLowerCase(), ...element.classList].join(".");
      return element.closest(".wizard") ? what : "outside: " + what;
    )").get<std::string>();
  }

  // Opens the window on the library at picked_paths().root, its wizard on the
  // name step, and gives the window the display's focus.
  void open_the_wizard() {
    context_.emplace(build_app_context(product_assets()));
    window_.emplace(*context_, table_);
    testing::LoadWatcher loads(window_->view());
    window_->show();
    ASSERT_TRUE(loads.wait_for(1)) << "the page did not load";
    ASSERT_TRUE(page_until("document.querySelector('.hero-actions') !== null"));
    page(R"(
      window.__keysUp = 0;
      document.addEventListener("keyup", () => window.__keysUp++, true);
      localStorage.setItem("vaskel-language", "sk");
      return null;
    )");
    // The first detection may not have begun when the page has loaded, and
    // the buttons are disabled while it runs: wait for its answer, drives
    // found or none, before a click that would otherwise be lost.
    ASSERT_TRUE(page_until("document.querySelector('.no-drives, .drive-grid') !== null"));
    ASSERT_TRUE(page_until("document.querySelectorAll('.hero-actions button')[1]?.disabled === false"));

    // "Vybrať ručne" opens the library; "Pridať playlist" the wizard.
    page("document.querySelectorAll('.hero-actions button')[1].click(); return null;");
    ASSERT_TRUE(page_until("document.querySelector('.library-toolbar .button.primary')?.disabled === false"));
    page("document.querySelector('.library-toolbar .button.primary').click(); return null;");
    ASSERT_TRUE(page_until("document.activeElement?.matches('.name-step input') === true"));

    const std::string window = testing::visible_window("--name '^Vaskel$'", std::chrono::seconds(10));
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(std::system(("timeout 60 xdotool windowfocus --sync " + window).c_str()), 0);
    ASSERT_TRUE(turn_main_loop_until([&] { return gtk_window_has_toplevel_focus(window_->window()); }));
  }

  testing::TempDir folders_;
  testing::ScopedEnvironment data_{"XDG_DATA_HOME", (folders_.path() / "data").string()};
  testing::ScopedEnvironment cache_{"XDG_CACHE_HOME", (folders_.path() / "cache").string()};
  const std::vector<app::Command> table_ = testing::commands_answering_the_pickers();
  std::optional<ApplicationContext> context_;
  std::optional<MainWindow> window_;
};

TEST_F(WizardFocusTest, TabAndShiftTabGoRoundTheWizardOnly) {
  testing::EngineLibrary library(testing::EngineSchema::V3_0_2);
  for (int i = 1; i <= 40; ++i) library.add_playlist("Gig " + std::to_string(i));
  library.close();
  picked_paths().root = library.root();

  ASSERT_NO_FATAL_FAILURE(open_the_wizard());
  EXPECT_EQ(page("return document.querySelector('.topbar').closest('[inert]') !== null;"), true);

  // "Zrušiť", "Pokračovať", the close button, the name field.
  const std::vector<std::string> stops = {"button.button.secondary", "button.button.primary", "button.modal-close",
                                          "input"};
  std::vector<std::string> forward;
  for (int i = 0; i < 10; ++i) forward.push_back(press("Tab"));
  for (std::size_t i = 0; i < forward.size(); ++i) EXPECT_EQ(forward[i], stops[i % stops.size()]) << i;
  // Back from where Tab left the focus, the other way round.
  std::vector<std::string> backward;
  for (int i = 0; i < 10; ++i) backward.push_back(press("shift+Tab"));
  const std::size_t n = stops.size();
  const std::size_t last = (forward.size() - 1) % n;
  for (std::size_t i = 0; i < backward.size(); ++i) {
    EXPECT_EQ(backward[i], stops[(last + 4 * n - 1 - i) % n]) << i;
  }
  GdkPixbuf* shot = testing::picture_of(GTK_WIDGET(window_->window()));
  testing::save_picture(shot, "wizard-focus.png");
  if (shot != nullptr) g_object_unref(shot);
}

TEST_F(WizardFocusTest, EachStepArrivesWithTheFocusWhereEnterKeepsTheImport) {
  const testing::PreviewLibrary fixture = testing::make_preview_library();
  picked_paths().root = fixture.library->root();
  picked_paths().list = fixture.list;
  ASSERT_NO_FATAL_FAILURE(open_the_wizard());

  EXPECT_EQ(press("F"), "input");
  EXPECT_EQ(press("Return"), "input") << "the Spotify link takes the focus of the source step";
  // "TXT súbor", then "Vybrať TXT" by its key: the review's overlay shows,
  // and the button it was pressed on is gone when the review arrives.
  page("document.querySelectorAll('.source-tabs button')[1].click(); return null;");
  ASSERT_TRUE(page_until("document.querySelector('.wizard-footer .button.primary')?.disabled === false"));
  page("document.querySelector('.wizard-footer .button.primary').focus(); return null;");
  press("Return");
  ASSERT_TRUE(page_until("document.querySelector('.import-summary') !== null"));
  ASSERT_TRUE(page_until("document.querySelector('.import-loading-splash') === null"));
  EXPECT_EQ(page("return document.activeElement.tagName;"), "H2");
  EXPECT_EQ(press("Return"), "h2");
  EXPECT_EQ(page("return document.querySelector('.wizard .import-summary') !== null;"), true);
  EXPECT_EQ(press("Tab"), "button.modal-close") << "the close button is the stop after the heading";

  // Forward and back by the footer's buttons, each gone with its step.
  struct Change {
    const char* button;  // in the footer
    const char* shown;   // what the next step shows
    int step;            // its number, the step bar's active segments
  };
  const Change changes[] = {
      {".button.secondary", ".source-tabs", 2},
      {".button.primary", ".import-summary", 3},
      {".button.primary", ".create-playlist", 4},
  };
  for (const Change& change : changes) {
    page(std::string("document.querySelector('.wizard-footer ") + change.button + "').focus(); return null;");
    press("Return");
    ASSERT_TRUE(page_until(std::string("document.querySelector('") + change.shown + "') !== null")) << change.step;
    ASSERT_TRUE(page_until("document.querySelector('.import-loading-splash') === null"));
    EXPECT_EQ(press("Return"), "h2") << change.step;
    EXPECT_EQ(page("return document.querySelectorAll('.wizard-progress .active').length;"), change.step);
  }

  // Engine DJ opened the library: its transaction file makes the write
  // refused, and the button that was pressed is disabled while it runs.
  std::ofstream(fixture.library->root() / "Engine Library" / "Database2" / "m.db-wal") << "open in Engine DJ";
  page("document.querySelector('.create-playlist').focus(); return null;");
  press("Return");
  ASSERT_TRUE(page_until("document.querySelector('.wizard-error') !== null"));
  const std::string after_error = press("Return");
  EXPECT_TRUE(after_error == "h2" || after_error == "button.button.primary.create-playlist") << after_error;
  EXPECT_EQ(page("return document.querySelector('.wizard .create-playlist') !== null;"), true);
}

}  // namespace
}  // namespace vaskel::shell
