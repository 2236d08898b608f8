// The last component and the parent of a path, as the library rules read
// them: std::filesystem gives "/a/b/" an empty file name and "/" itself as
// the parent of "/", neither of which the rules want.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace vaskel {

// A chosen path as the text that names it again: the lossy text of a name
// that is not valid UTF-8 would name another file, so such a path fails
// with "Cannot use {}: its name is not valid UTF-8, so it could not be found
// again under the same name." (the path as lossy text).
Result<std::string> exact_path_text(const std::filesystem::path& path);

// What a picker answers for the path a dialog gave: none when it was
// cancelled, else as exact_path_text.
Result<std::optional<std::string>> chosen_path_text(
    const std::optional<std::filesystem::path>& chosen);

// The last component as lossy text, trailing separators ignored; none for a
// path without one ("/", "").
std::optional<std::string> last_component_text(const std::filesystem::path& path);

// The path without its last component (trailing separators ignored), or none
// when there is no last component or nothing before it ("/x" has the parent
// "/", a relative "x" has none).
std::optional<std::filesystem::path> parent_folder(const std::filesystem::path& path);

// The extension of a file name: the text after its last '.'; none when the
// name has no '.' or its only '.' is its first character (".mp3" has none,
// "a." has the empty one). std::filesystem gives ".mp3" no extension but
// "a.b.c" only ".c" as well, so the rule is written out once here.
std::optional<std::string_view> name_extension(std::string_view name);

// The name without its extension and the '.' before it; the whole name when
// it has none.
std::string_view name_stem(std::string_view name);

// Whether `path` is `folder` or lies below it, compared component by
// component (so "/media/usb2" is not inside "/media/usb"). Both should be
// canonical: no "." or ".." is resolved here.
bool is_inside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace vaskel
