#include "common/os_error.hpp"

#include <cstring>

#include "common/fill.hpp"

namespace vaskel {

std::string os_error_text(int code) {
  char buffer[256];
  // The GNU strerror_r returns its text, which need not be in the buffer.
  const char* description = strerror_r(code, buffer, sizeof buffer);
  return fill_in("{} (os error {})", description, code);
}

std::string os_error_text(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    return os_error_text(error.value());
  }
  return error.message();
}

}  // namespace vaskel
