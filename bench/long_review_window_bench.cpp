// Benchmark: how soon the product's window (WebKitGTK) takes a key once
// the review of a long list is shown, the page benchmark's measure in the
// real window. The same library and lists: 5,000 tracks with their audio
// files, a list of 5,000 lines that finds 4,200 of them, and the anchor, a
// list of 19 lines of the same library reviewed in the same window. For
// each, the median of five runs: the longest time between two frames of the
// page from the click to the progress overlay, from the click to the
// review shown, from the frame that shows it to the first frame after the
// wizard's heading took the focus, and then from a Tab sent on the display
// to the page having handled it (the display's tool and the polls of the
// page included, as the anchor shows).
//
// With --screen-reader the window runs as a screen reader's user has it:
// on a session bus of its own, whose accessibility bus the window and its
// web process join, with a listener registered there as a reader is
// (tests/vaskel-accessible-events), asking each newly focused object what
// a reader speaks; it also gives the time from the frame that shows the
// review to the reader hearing the heading take the focus.
//
//   scripts/headless build/bench/long_review_window_bench [--screen-reader]
//
// Needs the built fixture tool (tests/vaskel-make-fixture-library), the
// listener and xdotool. Fails when the long review's first key takes 100
// ms or more, or its heading (or the reader's hearing of it) comes more
// than 100 ms after the review, or a frame before the overlay is held for
// more than 100 ms, or the reader hears a heading under another name than
// the page shows. The key goes to the focused window of the display: run it
// alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "shell/gtk_session.hpp"
#include "shell/main_window.hpp"
#include "shell/picker_stand_ins.hpp"
#include "shell/product_assets.hpp"
#include "shell/screen_reader.hpp"
#include "shell/session_bus.hpp"
#include "shell/x_windows.hpp"

namespace {

using vaskel::testing::picked_paths;
using vaskel::testing::run_in_page;
using vaskel::testing::turn_main_loop_until;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kTracks = 5'000;
constexpr int kFound = 4'200;
constexpr int kLongLines = 5'000;
constexpr int kShortLines = 19;
constexpr int kRuns = 5;
constexpr double kLimitMs = 100;

void make_library(const fs::path& build, const fs::path& root) {
  std::string spec = R"({"schema":"3.0.2","tracks":[)";
  for (int i = 1; i <= kTracks; ++i) {
    if (i > 1) spec += ',';
    spec += R"({"title":"Song )" + std::to_string(i) + R"(","artist":"Artist )" + std::to_string(i) +
            R"(","album":"Album","length":200,"audio":true})";
  }
  spec += "]}";
  const std::string command =
      (build / "tests" / "vaskel-make-fixture-library").string() + " '" + root.string() + "' > /dev/null";
  FILE* tool = popen(command.c_str(), "w");
  if (tool == nullptr) throw std::runtime_error("cannot start the fixture tool");
  std::fputs(spec.c_str(), tool);
  if (pclose(tool) != 0) throw std::runtime_error("the fixture tool failed");
}

void write_list(const fs::path& path, int lines, int found) {
  std::ofstream out(path);
  for (int i = 1; i <= lines; ++i) {
    if (i <= found) out << "Artist " << i << " - Song " << i << '\n';
    else out << "Nobody - Missing " << i << '\n';
  }
}

double epoch_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Times {
  double frame_ms;    // the longest frame before the overlay
  double preview_ms;  // to the review shown
  double focus_ms;    // from the review shown to the heading focused
  double heard_ms;    // from the review shown to the reader hearing that; 0 without one
  double key_ms;      // to the first key handled
};

class Window {
 public:
  explicit Window(const vaskel::testing::ScreenReader* reader)
      : reader_(reader), context_(vaskel::shell::build_app_context(vaskel::shell::product_assets())), window_(context_, table_) {
    vaskel::testing::LoadWatcher loads(window_.view());
    window_.show();
    if (!loads.wait_for(1)) throw std::runtime_error("the page did not load");
    until("document.querySelectorAll('.hero-actions button')[1]?.disabled === false");
    page("document.querySelectorAll('.hero-actions button')[1].click(); return null;");
    until("document.querySelector('.library-toolbar .button.primary')?.disabled === false");
    const std::string id = vaskel::testing::visible_window("--name '^Vaskel$'", std::chrono::seconds(10));
    if (id.empty() || std::system(("timeout 60 xdotool windowfocus --sync " + id).c_str()) != 0) {
      throw std::runtime_error("cannot focus the window");
    }
  }

  // One review of the list at picked_paths().list of `found` found lines.
  Times review(int found) {
    page("document.querySelector('.library-toolbar .button.primary').click(); return null;");
    until("document.querySelector('.name-step input') !== null");
    page(R"(
      const input = document.querySelector('.name-step input');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, 'Bench');
      input.dispatchEvent(new Event('input', { bubbles: true }));
      return null;
    )");
    page("document.querySelectorAll('.wizard-footer .button')[1].click(); return null;");
    until("document.querySelector('.source-tabs') !== null");
    page("document.querySelectorAll('.source-tabs button')[1].click(); return null;");
    until("document.querySelector('.wizard-footer .button.primary')?.disabled === false");
    page(R"(
      window.__keys = 0;
      document.addEventListener('keydown', () => window.__keys++, true);
      return null;
    )");
    const std::string count = "document.querySelector('.import-section.found .import-section-heading small')"
                              "?.textContent.startsWith('" + std::to_string(found) + " ') === true";
    // Each frame's time until the overlay (or the review, if it came first)
    // is on screen; then the first frame that shows the review and the
    // first after the heading took the focus.
    page(R"(
      window.__frames = [];
      window.__review = { shown: null, focused: null };
      const tick = (time) => {
        window.__frames.push(time);
        if (!document.querySelector('.import-loading-splash, .import-section.found')) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      const watch = () => {
        const now = performance.now();
        if (window.__review.shown === null && ()" + count + R"()) window.__review.shown = now;
        if (window.__review.shown !== null && document.activeElement?.matches('.wizard h2')) {
          window.__review.focused = now;
          return;
        }
        requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
      return null;
    )");
    const auto clicked = Clock::now();
    const double clicked_at = epoch_ms();
    page("document.querySelector('.wizard-footer .button.primary').click(); return null;");
    until("window.__review.shown !== null");
    const double preview_ms = ms_since(clicked);
    const double frame_ms = page(R"(
      const frames = window.__frames;
      let longest = 0;
      for (let i = 1; i < frames.length; i++) longest = Math.max(longest, frames[i] - frames[i - 1]);
      return longest;
    )").get<double>();
    until("window.__review.focused !== null");
    const auto review = page(R"(
      const { shown, focused } = window.__review;
      return { focusMs: focused - shown, shownAt: performance.timeOrigin + shown,
               heading: document.activeElement.textContent };
    )");
    const double focus_ms = review["focusMs"].get<double>();
    std::string heard_name;
    const double heard_ms = reader_ ? heard_after(clicked_at, heard_name) - review["shownAt"].get<double>() : 0;
    if (reader_ && heard_name != review["heading"].get<std::string>()) {
      misheard_.push_back("\"" + heard_name + "\" for \"" + review["heading"].get<std::string>() + "\"");
    }
    const auto sent = Clock::now();
    if (std::system("timeout 60 xdotool key Tab") != 0) throw std::runtime_error("xdotool failed");
    until("window.__keys > 0");
    const double key_ms = ms_since(sent);
    page("document.querySelector('.modal-close').click(); return null;");
    until("document.querySelector('.wizard') === null");
    return {frame_ms, preview_ms, focus_ms, heard_ms, key_ms};
  }

  const std::vector<std::string>& misheard() const { return misheard_; }

 private:
  // When the reader first heard a heading take the focus at `since` or
  // later, both in milliseconds of the wall clock; the name it heard goes
  // to `heard_name`.
  double heard_after(double since, std::string& heard_name) {
    double at = 0;
    const bool found = turn_main_loop_until(
        [&] {
          const auto& heard = reader_->heard();
          for (const vaskel::testing::HeardFocus& focus : heard) {
            if (focus.epoch_ms >= since && focus.role == "heading") {
              at = focus.epoch_ms;
              heard_name = focus.name;
              return true;
            }
          }
          return false;
        },
        std::chrono::seconds(120));
    if (!found) throw std::runtime_error("the reader never heard a heading take the focus");
    return at;
  }

  nlohmann::json page(const std::string& body) { return run_in_page(window_.view(), body); }
  void until(const std::string& condition) {
    const bool met = turn_main_loop_until([&] { return page("return " + condition + ";") == true; },
                                          std::chrono::seconds(120));
    if (!met) throw std::runtime_error("the page never showed: " + condition);
  }

  const vaskel::testing::ScreenReader* reader_;
  // The headings that the reader heard under another name than the page
  // shows.
  std::vector<std::string> misheard_;
  const std::vector<vaskel::app::Command> table_ = vaskel::testing::commands_answering_the_pickers();
  vaskel::shell::ApplicationContext context_;
  vaskel::shell::MainWindow window_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool screen_reader = argc == 2 && std::string_view(argv[1]) == "--screen-reader";
  if (argc > 2 || (argc == 2 && !screen_reader)) {
    std::cerr << "usage: long_review_window_bench [--screen-reader]\n";
    return 2;
  }
  // Before GTK starts: it finds the accessibility bus through this bus.
  if (screen_reader && !vaskel::testing::own_session_bus()) {
    std::cerr << "dbus-daemon could not start a session bus\n";
    return 1;
  }
  if (!vaskel::testing::gtk_ready()) {
    std::cerr << "no display: run it under scripts/headless\n";
    return 1;
  }
  const fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
  const fs::path folder = fs::temp_directory_path() / ("vaskel-window-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  int status = 0;
  try {
    std::cout << "making a library of " << kTracks << " tracks…" << std::endl;
    picked_paths().root = folder / "drive";
    make_library(build, picked_paths().root);
    write_list(folder / "long.txt", kLongLines, kFound);
    write_list(folder / "short.txt", kShortLines, kShortLines - 4);
    std::optional<vaskel::testing::ScreenReader> reader;
    if (screen_reader) reader.emplace((build / "tests" / "vaskel-accessible-events").string());
    Window window(reader ? &*reader : nullptr);
    std::vector<Times> long_runs, short_runs;
    for (int run = 0; run < kRuns; ++run) {
      picked_paths().list = folder / "long.txt";
      long_runs.push_back(window.review(kFound));
      picked_paths().list = folder / "short.txt";
      short_runs.push_back(window.review(kShortLines - 4));
    }
    const auto medians = [](const std::vector<Times>& runs) {
      std::vector<double> frame, preview, focus, heard, key;
      for (const Times& times : runs) {
        frame.push_back(times.frame_ms);
        preview.push_back(times.preview_ms);
        focus.push_back(times.focus_ms);
        heard.push_back(times.heard_ms);
        key.push_back(times.key_ms);
      }
      return Times{median(frame), median(preview), median(focus), median(heard), median(key)};
    };
    const Times long_review = medians(long_runs);
    const Times short_review = medians(short_runs);
    for (const auto& [lines, times] : {std::pair{kLongLines, long_review}, std::pair{kShortLines, short_review}}) {
      std::printf("review of %d lines: longest frame before the overlay %.0f ms, shown %.0f ms after the click, "
                  "heading focused %.0f ms after that",
                  lines, times.frame_ms, times.preview_ms, times.focus_ms);
      if (screen_reader) std::printf(", heard by the reader %.0f ms after that", times.heard_ms);
      std::printf(", first key %.0f ms\n", times.key_ms);
    }
    if (!window.misheard().empty()) {
      std::printf("in %zu of %d reviews the reader heard the heading under another name, first %s\n",
                  window.misheard().size(), 2 * kRuns, window.misheard().front().c_str());
      status = 1;
    }
    if (long_review.key_ms >= kLimitMs) {
      std::printf("the first key took %.0f ms, the limit is %.0f ms\n", long_review.key_ms, kLimitMs);
      status = 1;
    }
    if (long_review.focus_ms > kLimitMs || long_review.heard_ms > kLimitMs) {
      std::printf("the heading took the focus %.0f ms after the review was shown (the reader heard it after %.0f "
                  "ms), the limit is %.0f ms\n",
                  long_review.focus_ms, long_review.heard_ms, kLimitMs);
      status = 1;
    }
    if (long_review.frame_ms > kLimitMs) {
      std::printf("a frame before the overlay took %.0f ms, the limit is %.0f ms\n", long_review.frame_ms, kLimitMs);
      status = 1;
    }
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << '\n';
    status = 1;
  }
  fs::remove_all(folder);
  return status;
}
