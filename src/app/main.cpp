// The entry point of Vaskel.
#include <cstdio>
#include <cstdlib>

#include "app/startup.hpp"
#include "library/sqlite_setup.hpp"

int main() {
  // The one process-wide setting, before any other SQLite use.
  if (auto configured = vaskel::library::disable_sqlite_uri_names(); !configured) {
    std::fprintf(stderr, "Vaskel: %s\n", configured.error().message.c_str());
    return 101;
  }
  vaskel::app::run();
  return 0;
}
