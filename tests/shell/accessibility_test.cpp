// The product's window as a screen reader meets it: the test gives this
// process a session bus of its own before GTK starts, so the window and its
// web process join the accessibility bus that the bus starts for them, and
// reads what AT-SPI reports through a separate reader program (AT-SPI asks
// the window synchronously, so the window's main loop keeps turning here).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/gtk_session.hpp"
#include "shell/main_window.hpp"
#include "shell/picker_stand_ins.hpp"
#include "shell/product_assets.hpp"
#include "shell/screen_reader.hpp"
#include "shell/session_bus.hpp"
#include "support/engine_library.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::shell {
namespace {

using nlohmann::json;
using testing::own_session_bus;
using testing::picked_paths;
using testing::run_in_page;
using testing::turn_main_loop_until;

// One accessible as the reader prints it.
struct Accessible {
  int depth = 0;
  std::string role;
  std::string computed_role;
  std::string states;
  std::string name;
  bool has(const std::string& state) const {
    return ("," + states + ",").find("," + state + ",") != std::string::npos;
  }
};

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<Accessible> parsed(const std::string& output) {
  std::vector<Accessible> all;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    Accessible accessible;
    accessible.depth = static_cast<int>(line.find_first_not_of(' ')) / 2;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(trimmed(field));
    if (fields.size() < 4) continue;
    accessible.role = fields[0];
    accessible.computed_role = fields[1];
    accessible.states = fields[2];
    accessible.name = fields.size() > 3 ? fields[3] : "";
    all.push_back(accessible);
  }
  return all;
}

struct ReaderRun {
  bool finished = false;
  std::string output;
  std::string error;
};

void on_reader_finished(GObject* process, GAsyncResult* result, gpointer data) {
  auto& run = *static_cast<ReaderRun*>(data);
  gchar* out = nullptr;
  gchar* err = nullptr;
  GError* error = nullptr;
  if (!g_subprocess_communicate_utf8_finish(G_SUBPROCESS(process), result, &out, &err, &error)) {
    run.error = error->message;
    g_error_free(error);
  }
  run.output = out != nullptr ? out : "";
  if (err != nullptr && *err != '\0') run.error += err;
  g_free(out);
  g_free(err);
  run.finished = true;
}

// What AT-SPI reports now, the window answering meanwhile.
std::vector<Accessible> accessible_tree() {
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE), &error,
      VASKEL_ACCESSIBLE_TREE, nullptr);
  if (process == nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return {};
  }
  ReaderRun run;
  g_subprocess_communicate_utf8_async(process, nullptr, nullptr, on_reader_finished, &run);
  EXPECT_TRUE(turn_main_loop_until([&] { return run.finished; }, std::chrono::seconds(120)));
  g_object_unref(process);
  EXPECT_EQ(run.error, "");
  return parsed(run.output);
}

class AccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(own_session_bus()) << "dbus-daemon could not start a session bus";
    VASKEL_REQUIRE_GTK();
  }

  json page(const std::string& body) { return run_in_page(window_->view(), body); }
  bool page_until(const std::string& condition) {
    return turn_main_loop_until([&] { return page("return " + condition + ";") == true; });
  }

  // The product's window on the library, its tree drawn.
  void open_library(const testing::EngineLibrary& library) {
    context_.emplace(build_app_context(product_assets()));
    picked_paths().root = library.root();
    window_.emplace(*context_, table_);
    testing::LoadWatcher loads(window_->view());
    window_->show();
    ASSERT_TRUE(loads.wait_for(1)) << "the page did not load";
    page("localStorage.setItem('vaskel-language', 'en'); return null;");
    ASSERT_TRUE(page_until("document.querySelector('.no-drives, .drive-grid') !== null"));
    ASSERT_TRUE(page_until("document.querySelectorAll('.hero-actions button')[1]?.disabled === false"));
    page("document.querySelectorAll('.hero-actions button')[1].click(); return null;");
    ASSERT_TRUE(page_until("document.querySelectorAll('[role=treeitem]').length > 0"));
  }

  testing::TempDir folders_;
  testing::ScopedEnvironment data_{"XDG_DATA_HOME", (folders_.path() / "data").string()};
  testing::ScopedEnvironment cache_{"XDG_CACHE_HOME", (folders_.path() / "cache").string()};
  const std::vector<app::Command> table_ = testing::commands_answering_the_pickers();
  std::optional<ApplicationContext> context_;
  std::optional<MainWindow> window_;
};

// The sidebar's playlists reach a screen reader as a tree of items, a
// folder telling whether it is open.
TEST_F(AccessibilityTest, ThePlaylistTreeReachesAtSpiAsATreeOfItems) {
  testing::EngineLibrary library(testing::EngineSchema::V3_0_2);
  const std::int64_t sets = library.add_playlist("Sets");
  library.add_playlist("Friday", sets);
  library.add_playlist("Saturday", sets);
  const std::int64_t archive = library.add_playlist("Archive");
  library.add_playlist("Old gig", archive);
  library.add_playlist("Warmup");
  library.close();
  open_library(library);
  page(R"(
    [...document.querySelectorAll(".tree-item")]
      .find((row) => row.textContent.includes("Sets")).querySelector(".tree-toggle").click();
    return null;
  )");
  ASSERT_TRUE(page_until("document.querySelectorAll('[role=treeitem]').length === 5"));

  // The web process builds its accessible objects when first asked.
  std::vector<Accessible> all;
  auto named = [&](const std::string& name) -> const Accessible* {
    for (const Accessible& accessible : all) {
      if (accessible.name == name && accessible.role != "label" && accessible.role != "static") return &accessible;
    }
    return nullptr;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    all = accessible_tree();
  } while (named("Warmup") == nullptr && std::chrono::steady_clock::now() < deadline);

  std::size_t tree = all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].computed_role == "tree") tree = i;
  }
  std::string report;
  for (const Accessible& a : all) report += a.role + "|" + a.computed_role + "|" + a.states + "|" + a.name + "\n";
  ASSERT_LT(tree, all.size()) << report;
  EXPECT_EQ(all[tree].role, "tree");

  // The tree's own children, in order: the items and nothing between.
  std::vector<Accessible> items;
  for (std::size_t i = tree + 1; i < all.size() && all[i].depth > all[tree].depth; ++i) {
    if (all[i].depth == all[tree].depth + 1) items.push_back(all[i]);
  }
  std::vector<std::string> names;
  for (const Accessible& item : items) {
    EXPECT_EQ(item.role, "tree item") << item.name;
    EXPECT_EQ(item.computed_role, "treeitem") << item.name;
    names.push_back(item.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Sets", "Friday", "Saturday", "Archive", "Warmup"})) << report;

  const auto item = [&](const std::string& name) {
    for (const Accessible& found : items) {
      if (found.name == name) return found;
    }
    return Accessible{};
  };
  EXPECT_TRUE(item("Sets").has("expandable")) << item("Sets").states;
  EXPECT_TRUE(item("Sets").has("expanded")) << item("Sets").states;
  EXPECT_TRUE(item("Archive").has("expandable")) << item("Archive").states;
  EXPECT_FALSE(item("Archive").has("expanded")) << item("Archive").states;
  EXPECT_FALSE(item("Warmup").has("expandable")) << item("Warmup").states;
}

// The wizard's heading stays one element while its text follows the step;
// a screen reader that hears it take the focus, when the review arrives
// and at the step after it, must hear the title the step shows, not the
// one it showed when the reader first asked for its name.
TEST_F(AccessibilityTest, AReaderHearsTheWizardsHeadingUnderTheTitleOfItsStep) {
  testing::EngineLibrary library(testing::EngineSchema::V3_0_2);
  library.add_playlist("Warmup");
  library.close();
  picked_paths().list = folders_.path() / "list.txt";
  std::ofstream(picked_paths().list) << "Nobody - Missing\nSomebody - Else\n";
  ASSERT_NO_FATAL_FAILURE(open_library(library));
  const testing::ScreenReader reader(VASKEL_ACCESSIBLE_EVENTS);

  // The heading focus heard from `since` on, its name against the page's.
  const auto heard_heading = [&](std::size_t since) {
    std::string heard;
    const bool found = turn_main_loop_until(
        [&] {
          for (std::size_t i = since; i < reader.heard().size(); ++i) {
            if (reader.heard()[i].role == "heading") {
              heard = reader.heard()[i].name;
              return true;
            }
          }
          return false;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(found) << "the reader heard no heading take the focus";
    return heard;
  };
  const auto shown_heading = [&] {
    return page("return document.activeElement.matches('.wizard h2') ? document.activeElement.textContent : null;");
  };
  // A busy machine delivers the reader's events late: the heading that
  // has the focus now is heard before the click, so that a late event of
  // its own is not taken for what the click's step made the reader hear.
  const auto heard_so_far = [&] {
    const json focused = shown_heading();
    if (focused.is_string()) {
      const auto heard_it = [&] {
        return std::any_of(reader.heard().begin(), reader.heard().end(), [&](const testing::HeardFocus& focus) {
          return focus.role == "heading" && focus.name == focused.get<std::string>();
        });
      };
      EXPECT_TRUE(turn_main_loop_until(heard_it, std::chrono::seconds(60)))
          << "the reader never heard the focused heading " << focused;
    }
    return reader.heard().size();
  };

  // The tree is drawn before the library's loading ends and enables the
  // button: a click on it while disabled is lost.
  ASSERT_TRUE(page_until("document.querySelector('.library-toolbar .button.primary')?.disabled === false"));
  page("document.querySelector('.library-toolbar .button.primary').click(); return null;");
  ASSERT_TRUE(page_until("document.activeElement?.matches('.name-step input') === true"));
  page(R"(
    const input = document.querySelector('.name-step input');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, 'Friday');
    input.dispatchEvent(new Event('input', { bubbles: true }));
    document.querySelectorAll('.wizard-footer .button')[1].click();
    return null;
  )");
  ASSERT_TRUE(page_until("document.querySelector('.source-tabs') !== null"));
  page("document.querySelectorAll('.source-tabs button')[1].click(); return null;");
  ASSERT_TRUE(page_until("document.querySelector('.wizard-footer .button.primary')?.disabled === false"));

  std::size_t since = heard_so_far();
  page("document.querySelector('.wizard-footer .button.primary').click(); return null;");
  ASSERT_TRUE(page_until("document.querySelector('.import-section') !== null && "
                         "document.activeElement?.matches('.wizard h2') === true"));
  const json review = shown_heading();
  EXPECT_EQ(heard_heading(since), review.get<std::string>());

  since = heard_so_far();
  page("document.querySelector('.wizard-footer .button.primary').click(); return null;");
  ASSERT_TRUE(page_until("document.querySelector('.backup-options') !== null && "
                         "document.activeElement?.matches('.wizard h2') === true"));
  const json backup = shown_heading();
  EXPECT_NE(backup, review);
  EXPECT_EQ(heard_heading(since), backup.get<std::string>());
}

}  // namespace
}  // namespace vaskel::shell
