#include "common/path_names.hpp"

#include "common/text.hpp"

namespace vaskel {

namespace fs = std::filesystem;

namespace {

// "/a/b//" becomes "/a/b"; a path of separators only stays "/".
fs::path without_trailing_separators(const fs::path& path) {
  std::string text = path.native();
  while (text.size() > 1 && text.back() == fs::path::preferred_separator) text.pop_back();
  return fs::path(text);
}

}  // namespace

std::optional<std::string> last_component_text(const fs::path& path) {
  const fs::path name = without_trailing_separators(path).filename();
  if (name.empty()) return std::nullopt;
  return path_text(name);
}

std::optional<fs::path> parent_folder(const fs::path& path) {
  const fs::path trimmed = without_trailing_separators(path);
  if (trimmed.filename().empty()) return std::nullopt;
  fs::path parent = trimmed.parent_path();
  if (parent.empty()) return std::nullopt;
  return parent;
}

}  // namespace vaskel
