// The entry point of Vaskel.
#include <cstdio>
#include <cstdlib>

#include "app/startup.hpp"
#include "app/process_setup.hpp"

// Prepares the process before running the application; if that fails, prints the reason and exits
// with 101.
int main() {
  if (auto prepared = vaskel::app::prepare_process(); !prepared) {
    std::fprintf(stderr, "Vaskel: %s\n", prepared.error().message.c_str());
    return 101;
  }
  vaskel::app::run();
  return 0;
}
