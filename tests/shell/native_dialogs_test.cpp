// The desktop's file and folder dialogs shown for real on the test display
// and worked with xdotool as a user would: GTK's own file chooser, since
// there is no desktop portal here. The keys go to the focused window, so
// these tests run one at a time.
#include "shell/native_dialogs.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "app/command_table.hpp"
#include "app/folder_pickers.hpp"
#include "shell/app_context.hpp"
#include "shell/gtk_session.hpp"
#include "shell/harness_assets.hpp"
#include "shell/main_window.hpp"
#include "shell/screen_pictures.hpp"
#include "shell/x_windows.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::DialogKind;
using platform::DialogRequest;
using platform::FileFilter;
using testing::TempDir;
using testing::turn_main_loop_until;

constexpr auto kPatience = std::chrono::seconds(60);

template <class T>
bool is_ready(const std::future<T>& future) {
  return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Runs xdotool with `commands`; keys go to the window that has the focus.
// xdotool types the whole rest of its command line, so typing is a call of
// its own.
bool xdotool(const std::string& commands) {
  return std::system(("timeout 60 xdotool " + commands).c_str()) == 0;
}

// Waits until a window whose title matches `title` (a regular expression)
// is on screen, gives it the focus and runs `commands` on it.
bool on_window(const std::string& title, const std::string& commands) {
  const std::string window = testing::visible_window("--name '" + title + "'", kPatience);
  return !window.empty() && xdotool("windowfocus --sync " + window + " sleep 0.5 " + commands);
}

// Whether one of GTK's questions (a message dialog) is on screen.
bool question_shown() {
  GList* windows = gtk_window_list_toplevels();
  bool shown = false;
  for (GList* window = windows; window != nullptr; window = window->next) {
    if (GTK_IS_MESSAGE_DIALOG(window->data) && gtk_widget_get_visible(GTK_WIDGET(window->data))) {
      shown = true;
    }
  }
  g_list_free(windows);
  return shown;
}

// Whether GLib keeps settings in memory, forgetting them at exit.
bool settings_are_private() {
  const char* backend = std::getenv("GSETTINGS_BACKEND");
  return backend != nullptr && std::strcmp(backend, "memory") == 0;
}

// The folder that the file chooser dialog on screen shows; empty for none.
fs::path shown_folder() {
  fs::path shown;
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window != nullptr; window = window->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(window->data) && gtk_widget_get_visible(GTK_WIDGET(window->data))) {
      gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(window->data));
      if (current != nullptr) shown = current;
      g_free(current);
    }
  }
  g_list_free(windows);
  return shown;
}

// Closes the dialogs when a test ends early, so that a thread still waiting
// on one, which its future joins, is released.
struct ClosedAtExit {
  NativeDialogs& dialogs;
  ~ClosedAtExit() { dialogs.close(); }
};

// The main window on the harness page, with data and cache folders of its
// own. The page's command answers into window.__picked.
struct HarnessWindow {
  TempDir folders;
  testing::ScopedEnvironment data{"XDG_DATA_HOME", (folders.path() / "data").string()};
  testing::ScopedEnvironment cache{"XDG_CACHE_HOME", (folders.path() / "cache").string()};
  const ApplicationContext context = build_app_context(testing::harness_assets());
  MainWindow window{context, app::command_table()};
  testing::LoadWatcher loads{window.view()};

  // Shows the window; whether the page loaded and its bridge answers.
  bool shown() {
    window.show();
    return loads.wait_for(1) && testing::wait_for_harness_bridge(window.view());
  }

  void pick_engine_media(const std::string& language) {
    testing::run_in_page(window.view(), R"(
      window.__picked = undefined;
      globalThis.vaskelBridge.invoke("pick_engine_media", { language: ")" + language + R"(" })
          .then((v) => window.__picked = v, (e) => window.__picked = { rejected: e });
      return null;
    )");
  }
};

// The test's main thread turns the main loop, as the shell's does, while
// commands wait for their dialogs on threads of their own. Every test works
// in a fresh folder, where GTK's chooser opens.
class NativeDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VASKEL_REQUIRE_GTK();
    if (!settings_are_private()) {
      GTEST_SKIP() << "the dialog tests change GTK's settings: run them with "
                      "GSETTINGS_BACKEND=memory (scripts/headless does)";
    }
    // Not "Recent": the chooser starts in the working folder, so a test
    // reaches its own with a relative name.
    GSettings* settings = g_settings_new("org.gtk.Settings.FileChooser");
    g_settings_set_string(settings, "startup-mode", "cwd");
    g_object_unref(settings);
    previous_folder_ = fs::current_path();
    fs::current_path(folder());
  }

  void TearDown() override {
    if (!previous_folder_.empty()) fs::current_path(previous_folder_);
  }

  // Turns the main loop until every one of `futures` is ready.
  template <class... Futures>
  static bool turn_until_ready(const Futures&... futures) {
    return turn_main_loop_until([&] { return (is_ready(futures) && ...); }, kPatience);
  }

  const fs::path& folder() const { return folder_.path(); }

 private:
  TempDir folder_;
  fs::path previous_folder_;
};

TEST_F(NativeDialogsTest, EscapeCancelsTheFolderPicker) {
  NativeDialogs dialogs(nullptr, {folder()});
  auto picked =
      std::async(std::launch::async, [&] { return app::pick_engine_media(dialogs, "sk"); });
  auto pressed = std::async(std::launch::async, [] {
    return on_window("^Vyber Engine DJ USB disk alebo priečinok Engine Library$", "key Escape");
  });
  const ClosedAtExit closed{dialogs};
  ASSERT_TRUE(turn_until_ready(picked, pressed));
  EXPECT_TRUE(pressed.get());
  const auto answer = picked.get();
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(NativeDialogsTest, AnswersTheFolderTheUserChooses) {
  fs::create_directory(folder() / "Engine Stick");
  fs::create_directory(folder() / "Other");
  NativeDialogs dialogs(nullptr, {folder()});
  auto picked = std::async(std::launch::async, [&] { return app::pick_backup_folder(dialogs); });
  auto typed = std::async(std::launch::async, [] {
    return on_window("^Select a folder on your computer for the backup$", "key ctrl+l") &&
           xdotool("sleep 0.5 type --delay 30 'Engine Stick'") && xdotool("sleep 1 key Return");
  });
  const ClosedAtExit closed{dialogs};
  ASSERT_TRUE(turn_until_ready(picked, typed));
  EXPECT_TRUE(typed.get());
  const auto answer = picked.get();
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(*answer, (folder() / "Engine Stick").string());
}

// A DJ types the drive's whole path, as a file manager shows it: GTK
// completes it with a slash, which must not leave the dialog unable to
// accept the folder by Enter.
TEST_F(NativeDialogsTest, AcceptsAFolderWhosePathIsTyped) {
  fs::create_directories(folder() / "media" / "VMINI" / "Engine Library");
  const std::string typed = (folder() / "media" / "VMINI").string();
  NativeDialogs dialogs(nullptr, {folder()});
  auto picked = std::async(std::launch::async, [&] { return app::pick_restore_target(dialogs, "en"); });
  auto typing = std::async(std::launch::async, [&] {
    return on_window("^Select the Engine DJ source to restore$", "key ctrl+l") &&
           xdotool("sleep 0.5 type --delay 30 '" + typed + "'") && xdotool("sleep 1 key Return");
  });
  const ClosedAtExit closed{dialogs};
  ASSERT_TRUE(turn_until_ready(picked, typing));
  EXPECT_TRUE(typing.get());
  const auto answer = picked.get();
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(*answer, typed);
}

// The same in an open dialog, for a file beside one whose name begins alike.
TEST_F(NativeDialogsTest, AcceptsAFileWhosePathIsTyped) {
  fs::create_directories(folder() / "lists");
  std::ofstream(folder() / "lists" / "Set.txt") << "A - B\n";
  std::ofstream(folder() / "lists" / "Set 2.txt") << "A - B\n";
  const std::string typed = (folder() / "lists" / "Set.txt").string();
  NativeDialogs dialogs(nullptr, {folder()});
  const DialogRequest request{.kind = DialogKind::OpenFile, .title = "Open list", .filter = FileFilter{"TXT", "txt"}};
  auto opened = std::async(std::launch::async, [&] { return dialogs.show(request); });
  auto typing = std::async(std::launch::async, [&] {
    return on_window("^Open list$", "key ctrl+l") && xdotool("sleep 0.5 type --delay 30 '" + typed + "'") &&
           xdotool("sleep 1 key Return");
  });
  const ClosedAtExit closed{dialogs};
  ASSERT_TRUE(turn_until_ready(opened, typing));
  EXPECT_TRUE(typing.get());
  EXPECT_EQ(opened.get(), fs::path(typed));
}

// Not "Recent" nor the working folder: a drive dialog opens in the media
// root in use, else in the user's Music folder, else the home folder; a
// dialog for a file on the computer in the Music or home folder.
TEST_F(NativeDialogsTest, OpensInTheMediaRootInUseElseInTheUsersFolder) {
  const fs::path music = folder() / "Music";
  const fs::path home = folder() / "home";
  const fs::path drive = folder() / "media" / "VMINI";
  fs::create_directories(home);
  fs::create_directories(drive / "Engine Library");
  NativeDialogs dialogs(nullptr, {music, home});
  const ClosedAtExit closed{dialogs};
  const auto opened_in = [&](const DialogRequest& request) {
    auto answered = std::async(std::launch::async, [&] { return dialogs.show(request); });
    auto seen = std::async(std::launch::async, [&] { return on_window("^" + request.title + "$", ""); });
    EXPECT_TRUE(turn_until_ready(seen));
    EXPECT_TRUE(seen.get());
    fs::path shown;
    EXPECT_TRUE(turn_main_loop_until([&] { return !(shown = shown_folder()).empty(); }, kPatience));
    auto escaped = std::async(std::launch::async, [&] { return on_window("^" + request.title + "$", "key Escape"); });
    EXPECT_TRUE(turn_until_ready(answered, escaped));
    EXPECT_EQ(answered.get(), std::nullopt);
    return shown;
  };
  const DialogRequest drive_dialog{.kind = DialogKind::PickFolder, .title = "Drive",
                                   .start = platform::DialogStart::MediaRoot};
  const DialogRequest file_dialog{.kind = DialogKind::OpenFile, .title = "File",
                                  .filter = FileFilter{"TXT", "txt"}};
  EXPECT_EQ(opened_in(drive_dialog), home);
  EXPECT_EQ(opened_in(file_dialog), home);
  fs::create_directories(music);
  dialogs.use_media_root(drive);
  EXPECT_EQ(opened_in(drive_dialog), drive);
  EXPECT_EQ(opened_in(file_dialog), music);
  fs::remove_all(drive);
  EXPECT_EQ(opened_in(drive_dialog), music);
}

TEST_F(NativeDialogsTest, SaveProposesTheNameAndAsksBeforeReplacingAFile) {
  std::ofstream(folder() / "Missing.txt") << "kept until the user agrees";
  NativeDialogs dialogs(nullptr, {folder()});
  const std::string proposed = "Not found \xE2\x80\x93 \xC3\xA9t\xC3\xA9.txt";
  const DialogRequest fresh{.kind = DialogKind::SaveFile, .title = "Save fresh",
                            .filter = FileFilter{"TXT", "txt"}, .proposed_name = proposed};
  auto saved = std::async(std::launch::async, [&] { return dialogs.show(fresh); });
  auto accepted = std::async(std::launch::async, [] { return on_window("^Save fresh$", "key Return"); });
  const ClosedAtExit closed_fresh{dialogs};
  ASSERT_TRUE(turn_until_ready(saved, accepted));
  EXPECT_EQ(saved.get(), folder() / proposed);

  const DialogRequest existing{.kind = DialogKind::SaveFile, .title = "Save existing",
                               .filter = FileFilter{"TXT", "txt"}, .proposed_name = "Missing.txt"};
  auto replaced = std::async(std::launch::async, [&] { return dialogs.show(existing); });
  // GTK asks in a nested main loop of its own, so the question is watched
  // for by a timer of the main context, which that loop turns too.
  struct Watch {
    std::future<std::optional<fs::path>>* replaced;
    std::atomic<bool> asked = false;
    std::atomic<bool> answered_before_asking = false;
  } watch{&replaced};
  const guint watcher = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto& w = *static_cast<Watch*>(data);
        if (!question_shown()) return G_SOURCE_CONTINUE;
        w.answered_before_asking = is_ready(*w.replaced);
        w.asked = true;
        return G_SOURCE_REMOVE;
      },
      &watch);
  auto confirmed = std::async(std::launch::async, [&] {
    if (!on_window("^Save existing$", "key Return")) return false;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!watch.asked && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The question's default button replaces the file.
    return watch.asked && xdotool("sleep 0.5 key Return");
  });
  const ClosedAtExit closed_existing{dialogs};
  ASSERT_TRUE(turn_until_ready(replaced, confirmed));
  if (!watch.asked) g_source_remove(watcher);
  EXPECT_TRUE(confirmed.get());
  EXPECT_TRUE(watch.asked);
  EXPECT_FALSE(watch.answered_before_asking);
  EXPECT_EQ(replaced.get(), folder() / "Missing.txt");
}

TEST_F(NativeDialogsTest, CloseAnswersCancelledForShownAndLaterDialogs) {
  NativeDialogs dialogs(nullptr, {folder()});
  auto opened = std::async(std::launch::async, [&] {
    return dialogs.show({.kind = DialogKind::OpenFile, .title = "Closed by the shell",
                         .filter = FileFilter{"Vaskel backup", "vaskel-backup"}});
  });
  auto seen = std::async(std::launch::async, [] { return on_window("^Closed by the shell$", ""); });
  const ClosedAtExit closed{dialogs};
  ASSERT_TRUE(turn_until_ready(seen));
  dialogs.close();
  ASSERT_TRUE(turn_until_ready(opened));
  EXPECT_EQ(opened.get(), std::nullopt);
  auto later = std::async(std::launch::async, [&] {
    return dialogs.show({.kind = DialogKind::PickFolder, .title = "After closing"});
  });
  ASSERT_TRUE(turn_until_ready(later));
  EXPECT_EQ(later.get(), std::nullopt);
}

TEST_F(NativeDialogsTest, OnTheMainThreadAnswersCancelledAtOnce) {
  NativeDialogs dialogs(nullptr, {folder()});
  EXPECT_EQ(dialogs.show({.kind = DialogKind::PickFolder, .title = "Never shown"}), std::nullopt);
}

// The whole road: the page calls the command, the command's worker waits
// while the dialog, modal for the main window, takes the user's answer.
TEST_F(NativeDialogsTest, ThePageGetsTheFolderChosenInTheWindowsDialog) {
  fs::create_directory(folder() / "USB");
  HarnessWindow page;
  ASSERT_TRUE(page.shown());
  MainWindow& window = page.window;
  const std::string title = "^Engine-DJ-USB-Laufwerk oder Engine-Library-Ordner auswählen$";
  const auto pick = [&](const std::function<bool()>& answer_the_dialog) {
    page.pick_engine_media("de");
    auto answered = std::async(std::launch::async, answer_the_dialog);
    EXPECT_TRUE(turn_until_ready(answered));
    EXPECT_TRUE(answered.get());
    json picked;
    EXPECT_TRUE(turn_main_loop_until(
        [&] {
          picked = testing::run_in_page(
              window.view(), "return window.__picked === undefined ? 'waiting' : window.__picked;");
          return picked != "waiting";
        },
        kPatience));
    return picked;
  };
  EXPECT_EQ(pick([&] { return on_window(title, "key Escape"); }), nullptr);
  EXPECT_EQ(pick([&] {
              // The window's dialogs open in the user's own folder: the
              // folder's whole path is typed.
              return on_window(title, "key ctrl+l") &&
                     xdotool("sleep 0.5 type --delay 30 '" + (folder() / "USB").string() + "'") &&
                     xdotool("sleep 1 key Return");
            }),
            (folder() / "USB").string());
}

// The main window asks GTK for its dark variant: the file dialog a page's
// command opens is dark like the page around it, not GTK's light grey.
TEST_F(NativeDialogsTest, TheMainWindowsDialogsAreDarkLikeItsPage) {
  HarnessWindow page;
  ASSERT_TRUE(page.shown());
  MainWindow& window = page.window;
  page.pick_engine_media("en");
  const std::string title = "^Select the Engine DJ USB drive or Engine Library folder$";
  auto shown = std::async(std::launch::async, [&] { return on_window(title, ""); });
  ASSERT_TRUE(turn_until_ready(shown));
  ASSERT_TRUE(shown.get());
  testing::turn_main_loop_for(std::chrono::milliseconds(500));

  GtkWidget* dialog = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      dialog = GTK_WIDGET(item->data);
    }
  }
  g_list_free(windows);
  ASSERT_NE(dialog, nullptr);
  GdkPixbuf* picture = testing::picture_of(dialog);
  ASSERT_NE(picture, nullptr);
  testing::save_picture(picture, "file-dialog.png");
  GdkPixbuf* screen = testing::picture_of_screen();
  testing::save_picture(screen, "file-dialog-over-the-window.png");
  g_object_unref(screen);
  EXPECT_LT(testing::light_share(picture), 0.5);
  g_object_unref(picture);

  auto cancelled = std::async(std::launch::async, [&] { return on_window(title, "key Escape"); });
  ASSERT_TRUE(turn_until_ready(cancelled));
  EXPECT_TRUE(cancelled.get());
  EXPECT_TRUE(turn_main_loop_until(
      [&] { return testing::run_in_page(window.view(), "return window.__picked === null;") == true; },
      kPatience));
}

TEST(DialogStartFolder, IsTheFirstFolderThereOfTheMediaRootAndTheUsersFolders) {
  const TempDir temp;
  const fs::path music = temp.path() / "Music";
  const fs::path home = temp.path();
  const fs::path drive = temp.path() / "VMINI";
  fs::create_directories(drive);
  const DialogRequest for_drive{.kind = DialogKind::PickFolder, .start = platform::DialogStart::MediaRoot};
  const DialogRequest for_file{.kind = DialogKind::OpenFile};
  EXPECT_EQ(dialog_start_folder(for_drive, drive, {music, home}), drive);
  EXPECT_EQ(dialog_start_folder(for_file, drive, {music, home}), home);
  EXPECT_EQ(dialog_start_folder(for_drive, std::nullopt, {music, home}), home);
  EXPECT_EQ(dialog_start_folder(for_drive, temp.path() / "gone", {music, home}), home);
  fs::create_directories(music);
  EXPECT_EQ(dialog_start_folder(for_file, drive, {music, home}), music);
  EXPECT_EQ(dialog_start_folder(for_file, std::nullopt, {}), std::nullopt);
}

TEST(TypedLocation, IsTheTypedTextWithoutGtksCompletion) {
  const fs::path home = "/home/dj";
  const auto typed = [&](std::string_view text, std::optional<std::size_t> selection = std::nullopt) {
    return typed_location(text, selection, "/srv/current", home);
  };
  EXPECT_EQ(typed("/media/VMINI"), fs::path("/media/VMINI"));
  EXPECT_EQ(typed("/media/VMINI/"), fs::path("/media/VMINI"));
  EXPECT_EQ(typed("/media/VMINI/Engine Library", 13), fs::path("/media/VMINI"));
  EXPECT_EQ(typed("/media/VMINI/Engine Library", 12), fs::path("/media/VMINI"));
  EXPECT_EQ(typed("Engine Stick"), fs::path("/srv/current/Engine Stick"));
  EXPECT_EQ(typed("~/Music"), fs::path("/home/dj/Music"));
  EXPECT_EQ(typed("~"), fs::path("/home/dj"));
  EXPECT_EQ(typed("/"), fs::path("/"));
  EXPECT_EQ(typed("", std::nullopt), std::nullopt);
  EXPECT_EQ(typed("abc", 0), std::nullopt);
}

TEST(CaseInsensitivePattern, ShowsFilesOfTheExtensionInAnyLetterCase) {
  VASKEL_REQUIRE_GTK();
  EXPECT_EQ(case_insensitive_pattern("txt"), "*.[tT][xX][tT]");
  EXPECT_EQ(case_insensitive_pattern("vaskel-backup"),
            "*.[vV][aA][sS][kK][eE][lL]-[bB][aA][cC][kK][uU][pP]");
  GtkFileFilter* filter = gtk_file_filter_new();
  g_object_ref_sink(filter);
  gtk_file_filter_add_pattern(filter, case_insensitive_pattern("txt").c_str());
  struct Case {
    const char* name;
    bool shown;
  };
  const Case cases[] = {{"list.txt", true},      {"LIST.TXT", true},   {"List.TxT", true},
                        {".txt", true},          {"list.txt.md", false}, {"listtxt", false},
                        {"list.tx", false},      {"list.text", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = c.name;
    EXPECT_EQ(gtk_file_filter_filter(filter, &info) != FALSE, c.shown);
  }
  g_object_unref(filter);
}

}  // namespace
}  // namespace vaskel::shell
