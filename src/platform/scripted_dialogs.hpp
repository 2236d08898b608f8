// A dialog service that answers from a script instead of a person: each
// dialog takes the next prepared answer, and is cancelled once none is left.
// Used by the command-line tool and the loopback test bridge.
#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/dialogs.hpp"

namespace vaskel::platform {

class ScriptedDialogs final : public DialogService {
 public:
  // An answer of none cancels that dialog.
  void add_answer(std::optional<std::filesystem::path> answer);
  std::optional<std::filesystem::path> show(const DialogRequest& request) override;
  // Every dialog shown so far, in order.
  std::vector<DialogRequest> shown() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::optional<std::filesystem::path>> answers_;
  std::vector<DialogRequest> shown_;
};

}  // namespace vaskel::platform
