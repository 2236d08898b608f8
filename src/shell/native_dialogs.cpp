#include "shell/native_dialogs.hpp"

namespace vaskel::shell {

std::optional<std::filesystem::path> NativeDialogs::show(const platform::DialogRequest&) {
  return std::nullopt;
}

}  // namespace vaskel::shell
