// The commands the page may call, with their argument readers.
#pragma once

#include <span>

#include "app/command.hpp"

namespace vaskel::app {

std::span<const Command> command_table();

}  // namespace vaskel::app
