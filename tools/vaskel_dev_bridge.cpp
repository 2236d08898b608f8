// vaskel-dev-bridge: the page of Vaskel and its commands over loopback
// HTTP, for browser tests.
//
//   vaskel-dev-bridge [--media-root DIR]...
//                     [--update-stub available:VERSION:NOTES|current|offline]
//
// Without --update-stub the update commands ask the build's endpoint over
// the network; with it they answer as that endpoint would, and a download
// is only recorded (GET /__test/opened-urls).
//
// Prints "LISTENING http://127.0.0.1:<port>/" once it serves, and stops
// when its standard input closes or a test posts to /__test/shutdown.
#include "app/command_table.hpp"
#include "shell/product_assets.hpp"
#include "tools/dev_bridge.hpp"

int main(int argc, char** argv) {
  return vaskel::tools::run_dev_bridge(argc, argv, vaskel::shell::product_assets(),
                                       vaskel::app::command_table());
}
