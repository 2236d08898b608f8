// Whole-file reads and file names with the system's own failure text, which the
// callers embed in their messages.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace vaskel {

// The file's bytes. The error's message is the failure's os_error_text
// alone, e.g. "Is a directory (os error 21)" for a folder.
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// The last component of a path as text (lossy), ignoring trailing
// separators and "." components; none for a path that ends in "..", a root
// or nothing.
std::optional<std::string> file_name_text(const std::filesystem::path& path);

}  // namespace vaskel
