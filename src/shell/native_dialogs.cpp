#include "shell/native_dialogs.hpp"

#include <atomic>
#include <future>
#include <set>
#include <system_error>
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
  GtkWidget* window = nullptr;  // GTK's own dialog behind the chooser, when there is one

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

bool is_folder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool is_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The file chooser dialogs among the toplevel windows.
std::set<GtkWidget*> chooser_windows() {
  std::set<GtkWidget*> found;
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window != nullptr; window = window->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(window->data)) found.insert(GTK_WIDGET(window->data));
  }
  g_list_free(windows);
  return found;
}

}  // namespace

std::vector<fs::path> user_start_folders() {
  std::vector<fs::path> folders;
  if (const char* music = g_get_user_special_dir(G_USER_DIRECTORY_MUSIC); music != nullptr) {
    folders.emplace_back(music);
  }
  if (const char* home = g_get_home_dir(); home != nullptr) folders.emplace_back(home);
  return folders;
}

std::optional<fs::path> dialog_start_folder(const DialogRequest& request,
                                            const std::optional<fs::path>& media_root,
                                            const std::vector<fs::path>& user_folders) {
  if (request.start == platform::DialogStart::MediaRoot && media_root && is_folder(*media_root)) {
    return media_root;
  }
  for (const fs::path& folder : user_folders) {
    if (!folder.empty() && is_folder(folder)) return folder;
  }
  return std::nullopt;
}

std::optional<fs::path> typed_location(std::string_view text, std::optional<std::size_t> selection_start,
                                       const fs::path& current_folder, const fs::path& home) {
  if (selection_start && *selection_start < text.size()) text = text.substr(0, *selection_start);
  if (text.empty()) return std::nullopt;
  fs::path path;
  if (text == "~" || text.starts_with("~/")) {
    path = home / std::string(text.substr(text == "~" ? 1 : 2));
  } else {
    path = fs::path(std::string(text));
    if (path.is_relative()) path = current_folder / path;
  }
  std::string normal = path.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return fs::path(normal);
}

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

NativeDialogs::NativeDialogs(GtkWindow* parent, std::vector<fs::path> user_folders)
    : main_thread_(std::this_thread::get_id()), user_folders_(std::move(user_folders)) {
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
  // Where there is no desktop portal the chooser makes GTK's own dialog as
  // it is made: the file chooser window that was not there before.
  const std::set<GtkWidget*> before = chooser_windows();
  dialog->chooser = gtk_file_chooser_native_new(request.title.c_str(), parent,
                                                chooser_action(request.kind), nullptr, nullptr);
  for (GtkWidget* window : chooser_windows()) {
    if (!before.contains(window)) dialog->window = window;
  }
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
  // Not "Recent" nor the process's working folder.
  if (const auto start = dialog_start_folder(request, media_root(), user_folders_)) {
    gtk_file_chooser_set_current_folder(chooser, start->c_str());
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
  if (dialog->window != nullptr) {
    g_object_add_weak_pointer(G_OBJECT(dialog->window), reinterpret_cast<gpointer*>(&dialog->window));
    g_signal_connect(dialog->window, "key-press-event", G_CALLBACK(on_key_press), dialog.get());
  }
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog->chooser));
}

// Enter in the location field of GTK's own dialog takes what the user typed
// there. GTK completes a typed folder inline ("/media/VMINI" becomes
// "/media/VMINI/" and then its only subfolder, selected) and then either
// answers the completion or keeps Open disabled. A typed folder (or file,
// in an open dialog) that is there is the answer; anything else goes to GTK
// without the completion it proposed. A save dialog is left as GTK has it.
gboolean NativeDialogs::on_key_press(GtkWidget* window, GdkEventKey* event, gpointer data) {
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter &&
      event->keyval != GDK_KEY_ISO_Enter) {
    return FALSE;
  }
  if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) != 0) return FALSE;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  if (focus == nullptr || !GTK_IS_ENTRY(focus) ||
      g_strcmp0(G_OBJECT_TYPE_NAME(focus), "GtkFileChooserEntry") != 0) {
    return FALSE;
  }
  auto& dialog = *static_cast<Pending*>(data);
  // A save dialog keeps GTK's own way: its proposed name comes selected.
  const DialogKind kind = dialog.request.kind;
  if (kind == DialogKind::SaveFile) return FALSE;
  const std::string text = gtk_entry_get_text(GTK_ENTRY(focus));
  int start = 0;
  int end = 0;
  std::optional<std::size_t> selection_start;
  // A completion follows what was typed and runs to the end; a selection
  // from the start is the user's own.
  if (gtk_editable_get_selection_bounds(GTK_EDITABLE(focus), &start, &end) && start > 0 &&
      end == g_utf8_strlen(text.c_str(), -1)) {
    selection_start = static_cast<std::size_t>(g_utf8_offset_to_pointer(text.c_str(), start) - text.c_str());
  }
  gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(window));
  const fs::path current_folder = current != nullptr ? fs::path(current) : fs::path("/");
  g_free(current);
  const auto typed = typed_location(text, selection_start, current_folder, g_get_home_dir());
  if (selection_start) gtk_editable_delete_selection(GTK_EDITABLE(focus));
  if (!typed) return FALSE;
  if ((kind == DialogKind::PickFolder && is_folder(*typed)) ||
      (kind == DialogKind::OpenFile && is_file(*typed))) {
    dialog.give(*typed);
    // GTK holds the window while it handles the key: it goes afterwards.
    dialog.owner->finish(dialog);
    return TRUE;
  }
  return FALSE;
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
  if (dialog.window != nullptr) {
    g_signal_handlers_disconnect_by_data(dialog.window, &dialog);
    g_object_remove_weak_pointer(G_OBJECT(dialog.window), reinterpret_cast<gpointer*>(&dialog.window));
    dialog.window = nullptr;
  }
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
