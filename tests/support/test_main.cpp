// The main of every test program: the process-wide SQLite setting and the
// HTTP client's start first, as in the product's own programs.
#include <gtest/gtest.h>

#include <iostream>

#include "app/process_setup.hpp"

int main(int argc, char** argv) {
  if (auto prepared = vaskel::app::prepare_process(); !prepared) {
    std::cerr << prepared.error().message << '\n';
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
