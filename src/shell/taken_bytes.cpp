/*
 * Keeps the moved text in a heap string that GLib's free callback deletes.
 */
#include "shell/taken_bytes.hpp"

#include <memory>

namespace vaskel::shell {

GBytes* take_into_bytes(std::string text, bool with_nul) {
  auto owned = std::make_unique<std::string>(std::move(text));
  // Read after the move: a short text's characters may lie inside the string object.
  const char* data = owned->c_str();
  const gsize size = owned->size() + (with_nul ? 1 : 0);
  return g_bytes_new_with_free_func(data, size, [](gpointer kept) { delete static_cast<std::string*>(kept); },
                                    owned.release());
}

}  // namespace vaskel::shell
