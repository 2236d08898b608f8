/*
 * Starts the listener program and gathers what it prints, line by line, on the GLib main loop. The
 * constructor starts the first read and waits for the "ready" line; after that each finished read
 * stores its line and starts the next, until the output ends or stop() cancels the chain.
 */
#include "shell/screen_reader.hpp"

#include <chrono>
#include <stdexcept>

#include <gio/gio.h>

#include "shell/gtk_session.hpp"

namespace vaskel::testing {

// Kept alive by each pending read of the program's lines, whatever became
// of the stand-in meanwhile.
struct ScreenReaderState {
  GSubprocess* process = nullptr;
  GDataInputStream* output = nullptr;
  GCancellable* cancellable = nullptr;
  bool ready = false;
  bool ended = false;
  std::vector<HeardFocus> heard;
};

namespace {

using SharedState = std::shared_ptr<ScreenReaderState>;

// "<ms> | role | name", as the program prints a focus change.
HeardFocus parsed(const std::string& line) {
  HeardFocus focus;
  const auto first = line.find(" | ");
  const auto second = first == std::string::npos ? first : line.find(" | ", first + 3);
  // A line without both separators gives an empty entry with time 0. "12.5 | button | Save" has
  // them at 4 and 13, which gives 12.5, "button" and "Save"; a further " | " stays in the name.
  if (second == std::string::npos) return focus;
  focus.epoch_ms = std::stod(line.substr(0, first));
  focus.role = line.substr(first + 3, second - first - 3);
  focus.name = line.substr(second + 3);
  return focus;
}

void read_next(const SharedState& state);

void on_line(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes over the pointer read_next allocated, so this read's share of the state is released on
  // every return.
  const std::unique_ptr<SharedState> kept(static_cast<SharedState*>(data));
  ScreenReaderState& state = **kept;
  gsize length = 0;
  gchar* line = g_data_input_stream_read_line_finish_utf8(G_DATA_INPUT_STREAM(source), result, &length, nullptr);
  // The line is null at the end of the output, on an error and after a cancel. The output is null
  // once stop() has run, and then even a line that did arrive must not start another read.
  if (line == nullptr || state.output == nullptr) {
    state.ended = true;
    g_free(line);
    return;
  }
  const std::string text(line, length);
  g_free(line);
  if (text == "ready") {
    state.ready = true;
  } else {
    state.heard.push_back(parsed(text));
  }
  read_next(*kept);
}

void read_next(const SharedState& state) {
  g_data_input_stream_read_line_async(state->output, G_PRIORITY_DEFAULT, state->cancellable, on_line,
                                      new SharedState(state));
}

}  // namespace

ScreenReader::ScreenReader(const std::string& program) : state_(std::make_shared<ScreenReaderState>()) {
  GError* error = nullptr;
  state_->process = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, program.c_str(), nullptr);
  if (state_->process == nullptr) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start " + program + ": " + message);
  }
  state_->output = g_data_input_stream_new(g_subprocess_get_stdout_pipe(state_->process));
  state_->cancellable = g_cancellable_new();
  read_next(state_);
  // Waiting for the end as well lets a program that quits early fail at once, not after the full
  // minute.
  turn_main_loop_until([this] { return state_->ready || state_->ended; }, std::chrono::seconds(60));
  if (!state_->ready) {
    // The destructor does not run for an object whose constructor throws, so the program is ended
    // here.
    stop();
    throw std::runtime_error(program + " did not start listening");
  }
}

ScreenReader::~ScreenReader() { stop(); }

void ScreenReader::stop() {
  // A null process means never started or already stopped, which makes a second call harmless.
  if (state_->process == nullptr) return;
  g_cancellable_cancel(state_->cancellable);
  g_subprocess_force_exit(state_->process);
  g_subprocess_wait(state_->process, nullptr, nullptr);
  g_clear_object(&state_->cancellable);
  g_clear_object(&state_->output);
  g_clear_object(&state_->process);
}

const std::vector<HeardFocus>& ScreenReader::heard() const { return state_->heard; }

}  // namespace vaskel::testing
