// The last component and the parent of a path, as the library rules read
// them: std::filesystem gives "/a/b/" an empty file name and "/" itself as
// the parent of "/", neither of which the rules want.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vaskel {

// The last component as lossy text, trailing separators ignored; none for a
// path without one ("/", "").
std::optional<std::string> last_component_text(const std::filesystem::path& path);

// The path without its last component (trailing separators ignored), or none
// when there is no last component or nothing before it ("/x" has the parent
// "/", a relative "x" has none).
std::optional<std::filesystem::path> parent_folder(const std::filesystem::path& path);

}  // namespace vaskel
