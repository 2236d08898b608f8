#include "shell/native_dialogs.hpp"

#include <atomic>
#include <future>
#include <vector>

#include "shell/main_loop.hpp"

namespace vaskel::shell {

namespace fs = std::filesystem;
using platform::DialogKind;
using platform::DialogRequest;

// One dialog from its request to its answer. The promise lives here rather
// than on the waiting thread's stack: the main thread may still be inside
// set_value when the waiting thread wakes and returns.
struct NativeDialogs::Pending {
  NativeDialogs* owner = nullptr;
  DialogRequest request;
  std::promise<std::optional<fs::path>> answer;
  std::atomic<bool> answered = false;
  GtkFileChooserNative* chooser = nullptr;  // main thread only; ours once shown

  // The first answer counts; later ones are dropped.
  void give(std::optional<fs::path> path) {
    if (!answered.exchange(true)) answer.set_value(std::move(path));
  }
};

namespace {

GtkFileChooserAction chooser_action(DialogKind kind) {
  switch (kind) {
    case DialogKind::PickFolder: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case DialogKind::OpenFile: return GTK_FILE_CHOOSER_ACTION_OPEN;
    case DialogKind::SaveFile: return GTK_FILE_CHOOSER_ACTION_SAVE;
  }
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

// The chosen path as the file system's own bytes; none for a location that
// has no local path.
std::optional<fs::path> chosen_path(GtkFileChooser* chooser) {
  gchar* name = gtk_file_chooser_get_filename(chooser);
  if (name == nullptr) return std::nullopt;
  fs::path path(name);
  g_free(name);
  return path;
}

}  // namespace

std::string case_insensitive_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const char lower = g_ascii_tolower(c);
    const char upper = g_ascii_toupper(c);
    // Our extensions hold letters, digits and '-': none is special in a
    // pattern.
    if (lower == upper) {
      pattern += c;
    } else {
      pattern += {'[', lower, upper, ']'};
    }
  }
  return pattern;
}

NativeDialogs::NativeDialogs(GtkWindow* parent) : main_thread_(std::this_thread::get_id()) {
  g_weak_ref_init(&parent_, parent);
}

NativeDialogs::~NativeDialogs() {
  close();
  g_weak_ref_clear(&parent_);
}

std::optional<fs::path> NativeDialogs::show(const DialogRequest& request) {
  if (std::this_thread::get_id() == main_thread_) return std::nullopt;
  auto dialog = std::make_shared<Pending>();
  dialog->owner = this;
  dialog->request = request;
  auto answer = dialog->answer.get_future();
  {
    std::lock_guard lock(mutex_);
    if (closed_) return std::nullopt;
    pending_.emplace(dialog.get(), dialog);
  }
  post_main([this, dialog] { open(dialog); });
  return answer.get();
}

void NativeDialogs::open(const std::shared_ptr<Pending>& dialog) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;  // close() has answered it
  }
  const DialogRequest& request = dialog->request;
  auto* parent = static_cast<GtkWindow*>(g_weak_ref_get(&parent_));
  dialog->chooser = gtk_file_chooser_native_new(request.title.c_str(), parent,
                                                chooser_action(request.kind), nullptr, nullptr);
  if (parent != nullptr) g_object_unref(parent);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog->chooser), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog->chooser);
  if (request.filter) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(filter, request.filter->name.c_str());
    gtk_file_filter_add_pattern(filter,
                                case_insensitive_pattern(request.filter->extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  if (request.kind == DialogKind::SaveFile) {
    // GTK asks before replacing a file only when told to; it appends no
    // extension of its own.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.proposed_name.empty()) {
      gtk_file_chooser_set_current_name(chooser, request.proposed_name.c_str());
    }
  }
  g_signal_connect(dialog->chooser, "response", G_CALLBACK(on_response), dialog.get());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog->chooser));
}

void NativeDialogs::on_response(GtkNativeDialog* chooser, int response, gpointer data) {
  auto& dialog = *static_cast<Pending*>(data);
  // Escape and the window's close button give GTK_RESPONSE_DELETE_EVENT:
  // everything but an acceptance is a cancellation.
  dialog.give(response == GTK_RESPONSE_ACCEPT ? chosen_path(GTK_FILE_CHOOSER(chooser))
                                              : std::nullopt);
  dialog.owner->finish(dialog);
}

// Main thread. Answers "cancelled" unless an answer was given, destroys the
// chooser if one was shown and forgets the dialog.
void NativeDialogs::finish(Pending& dialog) {
  dialog.give(std::nullopt);
  if (dialog.chooser != nullptr) {
    g_signal_handlers_disconnect_by_data(dialog.chooser, &dialog);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog.chooser));
    g_object_unref(dialog.chooser);
    dialog.chooser = nullptr;
  }
  std::shared_ptr<Pending> forgotten;  // freed outside the lock
  std::lock_guard lock(mutex_);
  if (const auto found = pending_.find(&dialog); found != pending_.end()) {
    forgotten = std::move(found->second);
    pending_.erase(found);
  }
}

void NativeDialogs::close() {
  std::vector<std::shared_ptr<Pending>> dialogs;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto& [key, dialog] : pending_) dialogs.push_back(dialog);
  }
  for (const auto& dialog : dialogs) finish(*dialog);
}

}  // namespace vaskel::shell
