// The product's commands with the media and TXT list pickers answering
// without a dialog, for the tests and benchmarks that drive a real window.
#pragma once

#include <filesystem>
#include <vector>

#include "app/command.hpp"

namespace vaskel::testing {

// What the stand-in pickers answer: set before the page asks.
struct PickedPaths {
  std::filesystem::path root;  // the media folder
  std::filesystem::path list;  // the TXT list, described as the product does
};

PickedPaths& picked_paths();

// The product's command table with both pickers replaced.
std::vector<app::Command> commands_answering_the_pickers();

}  // namespace vaskel::testing
