// The local file that a file URL names, as track paths are sometimes stored.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vaskel::platform {

// The POSIX path of a file URL: "/" and the percent-decoded path segments
// joined by "/". None when the text does not parse as a file URL, when its
// host is neither empty nor "localhost" (never a network path), when its
// first segment is a Windows drive ("C:" or "C%3A": such a URL was written on
// Windows and names nothing here), or when a decoded segment holds '/' or
// NUL or is not valid UTF-8. Query and fragment are not looked at.
std::optional<std::filesystem::path> file_url_to_path(std::string_view text);

}  // namespace vaskel::platform
