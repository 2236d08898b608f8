// The main of every test program: the process-wide SQLite setting and the
// HTTP client's start first, as in the product's own programs.
#include <gtest/gtest.h>

#include <iostream>

#include "library/sqlite_setup.hpp"
#include "updates/http_client.hpp"

int main(int argc, char** argv) {
  if (auto configured = vaskel::library::disable_sqlite_uri_names(); !configured) {
    std::cerr << configured.error().message << '\n';
    return 1;
  }
  if (auto started = vaskel::updates::start_http_client(); !started) {
    std::cerr << started.error().message << '\n';
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
