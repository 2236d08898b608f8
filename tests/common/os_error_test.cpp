/*
 * Checks that os_error_text gives the system's message and number for both a plain errno value and
 * a std::error_code.
 */
#include "common/os_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace vaskel {
namespace {

TEST(OsErrorText, NamesTheSystemMessageAndCode) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(std::make_error_code(std::errc::permission_denied)),
            "Permission denied (os error 13)");
}

}  // namespace
}  // namespace vaskel
