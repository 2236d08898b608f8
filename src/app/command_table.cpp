#include "app/command_table.hpp"

#include <array>

namespace vaskel::app {

namespace {

// Each entry reads its arguments in the documented order before the body
// runs; the body's own messages pass through unchanged.
constexpr std::array<Command, 0> kCommands = {};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

}  // namespace vaskel::app
