#include "shell/capture_windows.hpp"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "common/fill.hpp"
#include "shell/capture_view.hpp"
#include "shell/main_loop.hpp"

namespace vaskel::shell {

using WindowId = spotify::CaptureWindows::WindowId;

// Shared by the windows object and the tasks it posts to the main loop,
// which may run after it is gone.
struct ShellCaptureWindows::State {
  explicit State(CaptureNetwork network_settings) : network(std::move(network_settings)) {}

  // Main thread only, like the GTK objects.
  Result<WindowId> build_now(const spotify::CaptureWindowSettings& settings,
                             spotify::CaptureSender titles);
  void destroy_now(WindowId id);
  void destroy_labelled_now(const std::string& label);
  void destroy_all_now();
  static void on_window_destroyed(GtkWidget* window, gpointer state);

  // Answers a build waiting on another thread.
  void answer(std::uint64_t request, Result<WindowId> result);

  const CaptureNetwork network;

  struct Window {
    std::string label;
    GtkWidget* widget;
  };
  std::map<WindowId, Window> windows;  // main thread
  WindowId last_id = 0;                // main thread

  std::mutex mutex;  // guards what follows
  std::condition_variable answered;
  bool closed = false;
  std::uint64_t last_request = 0;
  std::map<std::uint64_t, std::optional<Result<WindowId>>> waiting;
};

Result<WindowId> ShellCaptureWindows::State::build_now(const spotify::CaptureWindowSettings& settings,
                                                       spotify::CaptureSender titles) {
  for (const auto& [id, window] : windows) {
    if (window.label == settings.label) {
      return fail(fill_in("a window labelled {} exists already", settings.label));
    }
  }
  auto view = make_capture_view(settings, network, std::move(titles));
  if (!view) return std::move(view).error();

  // Offscreen, so never on screen: no decorations, taskbar entry, shadow
  // or focus. Unlike a window that is never shown, its page counts as
  // visible, so its timers and animation frames run at full rate, which
  // the page's virtualised list needs to render while it is scrolled.
  GtkWidget* widget = gtk_offscreen_window_new();
  gtk_window_set_title(GTK_WINDOW(widget), settings.title.c_str());
  gtk_widget_set_size_request(*view, settings.width, settings.height);
  gtk_container_add(GTK_CONTAINER(widget), *view);
  const WindowId id = ++last_id;
  windows.emplace(id, Window{settings.label, widget});
  g_signal_connect(widget, "destroy", G_CALLBACK(on_window_destroyed), this);
  gtk_widget_show_all(widget);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(*view), settings.start_address.c_str());
  return id;
}

void ShellCaptureWindows::State::on_window_destroyed(GtkWidget* widget, gpointer state) {
  auto& windows = static_cast<State*>(state)->windows;
  for (auto entry = windows.begin(); entry != windows.end(); ++entry) {
    if (entry->second.widget == widget) {
      windows.erase(entry);
      return;
    }
  }
}

// Destroying the window disposes of its view at once, and with it the
// title handler's sender.
void ShellCaptureWindows::State::destroy_now(WindowId id) {
  const auto found = windows.find(id);
  if (found != windows.end()) gtk_widget_destroy(found->second.widget);
}

void ShellCaptureWindows::State::destroy_labelled_now(const std::string& label) {
  std::vector<WindowId> labelled;
  for (const auto& [id, window] : windows) {
    if (window.label == label) labelled.push_back(id);
  }
  for (WindowId id : labelled) destroy_now(id);
}

void ShellCaptureWindows::State::destroy_all_now() {
  while (!windows.empty()) destroy_now(windows.begin()->first);
}

void ShellCaptureWindows::State::answer(std::uint64_t request, Result<WindowId> result) {
  {
    std::lock_guard lock(mutex);
    const auto found = waiting.find(request);
    if (found == waiting.end() || found->second) return;
    found->second.emplace(std::move(result));
  }
  answered.notify_all();
}

ShellCaptureWindows::ShellCaptureWindows(CaptureNetwork network)
    : state_(std::make_shared<State>(std::move(network))) {}

ShellCaptureWindows::~ShellCaptureWindows() { close(); }

void ShellCaptureWindows::destroy_labelled(std::string_view label) {
  post_main([state = state_, label = std::string(label)] { state->destroy_labelled_now(label); });
}

void ShellCaptureWindows::destroy(WindowId window) {
  post_main([state = state_, window] { state->destroy_now(window); });
}

// Posted behind any destroy request made before it by the same thread, so
// a leftover window under the label is gone by the time this one is built.
Result<WindowId> ShellCaptureWindows::build(const spotify::CaptureWindowSettings& settings,
                                            spotify::CaptureSender titles) {
  std::unique_lock lock(state_->mutex);
  if (state_->closed) return fail("the application is closing");
  const std::uint64_t request = ++state_->last_request;
  state_->waiting.emplace(request, std::nullopt);
  lock.unlock();

  post_main([state = state_, request, settings, titles = std::move(titles)]() mutable {
    {
      // A build answered by close() is never made.
      std::lock_guard guard(state->mutex);
      if (state->closed) return;
    }
    state->answer(request, state->build_now(settings, std::move(titles)));
  });

  lock.lock();
  state_->answered.wait(lock, [&] { return state_->waiting.at(request).has_value(); });
  Result<WindowId> result = std::move(*state_->waiting.at(request));
  state_->waiting.erase(request);
  return result;
}

void ShellCaptureWindows::destroy_all() { state_->destroy_all_now(); }

void ShellCaptureWindows::close() {
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    for (auto& [request, result] : state_->waiting) {
      if (!result) result.emplace(fail("the application is closing"));
    }
  }
  state_->answered.notify_all();
  state_->destroy_all_now();
}

std::size_t ShellCaptureWindows::count() const { return state_->windows.size(); }

}  // namespace vaskel::shell
