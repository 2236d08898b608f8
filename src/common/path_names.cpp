/*
 * Splits paths and file names into parts and turns paths into text. The path functions first drop
 * trailing separators, so that a folder written "/a/b/" is treated as "/a/b". The name functions
 * work on plain text and return views into the caller's string, valid only as long as it is.
 */
#include "common/path_names.hpp"

#include "common/fill.hpp"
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

Result<std::string> exact_path_text(const fs::path& path) {
  if (!is_valid_utf8(path.native())) {
    return fail(fill_in("Cannot use {}: its name is not valid UTF-8, so it could not be found "
                        "again under the same name.",
                        path_text(path)));
  }
  return path.native();
}

Result<std::optional<std::string>> chosen_path_text(const std::optional<fs::path>& chosen) {
  // No choice is a success holding an empty optional, distinct from the error of an unusable path.
  if (!chosen) return std::optional<std::string>();
  auto text = exact_path_text(*chosen);
  if (!text) return std::move(text).error();
  return std::optional<std::string>(std::move(*text));
}

std::optional<std::string> last_component_text(const fs::path& path) {
  const fs::path name = without_trailing_separators(path).filename();
  if (name.empty()) return std::nullopt;
  return path_text(name);
}

std::optional<fs::path> parent_folder(const fs::path& path) {
  const fs::path trimmed = without_trailing_separators(path);
  // A path of separators only is trimmed to "/", whose file name is empty, so it stops here.
  if (trimmed.filename().empty()) return std::nullopt;
  fs::path parent = trimmed.parent_path();
  if (parent.empty()) return std::nullopt;
  return parent;
}

std::optional<std::string_view> name_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

std::string_view name_stem(std::string_view name) {
  const auto extension = name_extension(name);
  // The extra 1 is the dot: "song.mp3" keeps 8 - 3 - 1 = 4 bytes, "song".
  return extension ? name.substr(0, name.size() - extension->size() - 1) : name;
}

bool is_inside(const fs::path& path, const fs::path& folder) {
  auto part = path.begin();
  for (const fs::path& expected : folder) {
    // A trailing separator of the folder adds an empty last component.
    if (expected.empty()) continue;
    // A path that runs out first lies above the folder. Equal paths pass, as does any path when
    // the folder is empty.
    if (part == path.end() || *part != expected) return false;
    ++part;
  }
  return true;
}

}  // namespace vaskel
