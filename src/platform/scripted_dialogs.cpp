/*
 * Takes one lock to queue, consume and list, so dialogs shown from several threads never share an
 * answer.
 */
#include "platform/scripted_dialogs.hpp"

namespace vaskel::platform {

void ScriptedDialogs::add_answer(std::optional<std::filesystem::path> answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

std::optional<std::filesystem::path> ScriptedDialogs::show(const DialogRequest& request) {
  std::lock_guard lock(mutex_);
  // Recorded before the queue is looked at, so a dialog cancelled for want of an answer is listed
  // too.
  shown_.push_back(request);
  if (answers_.empty()) return std::nullopt;
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

std::vector<DialogRequest> ScriptedDialogs::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

}  // namespace vaskel::platform
