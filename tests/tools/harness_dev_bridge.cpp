// The loopback test bridge with the bridge harness page and the test
// commands, for the browser tests of the bridge itself.
#include "shell/harness_assets.hpp"
#include "support/test_commands.hpp"
#include "tools/dev_bridge.hpp"

int main(int argc, char** argv) {
  return vaskel::tools::run_dev_bridge(argc, argv, vaskel::testing::harness_assets(),
                                       vaskel::testing::test_command_table());
}
