// The text of an operating-system failure, as it appears inside messages:
// the system's own description followed by its code.
#pragma once

#include <string>
#include <system_error>

namespace vaskel {

// "{description} (os error {code})", e.g. "No such file or directory (os error 2)".
std::string os_error_text(int code);
std::string os_error_text(const std::error_code& error);

}  // namespace vaskel
