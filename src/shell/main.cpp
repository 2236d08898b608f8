// The entry point of Vaskel.
#include <cstdio>
#include <cstdlib>

#include "app/process_setup.hpp"
#include "shell/startup.hpp"

// Prepares the process before the shell starts; a failed preparation is reported on stderr and
// exits with 101.
int main() {
  if (auto prepared = vaskel::app::prepare_process(); !prepared) {
    std::fprintf(stderr, "Vaskel: %s\n", prepared.error().message.c_str());
    return 101;
  }
  vaskel::shell::run();
  return 0;
}
