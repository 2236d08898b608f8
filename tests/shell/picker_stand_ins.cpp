/*
 * Copies the product's command table and swaps the run functions of two commands for lambdas.
 * These read the shared PickedPaths when they are called, not when the table is built, so a test
 * may still change the paths after it has taken the table.
 */
#include "shell/picker_stand_ins.hpp"

#include <utility>

#include "app/command_table.hpp"
#include "matching/track_list_file.hpp"

namespace vaskel::testing {

PickedPaths& picked_paths() {
  static PickedPaths paths;
  return paths;
}

std::vector<app::Command> commands_answering_the_pickers() {
  std::vector<app::Command> table(app::command_table().begin(), app::command_table().end());
  for (app::Command& command : table) {
    if (command.name == "pick_engine_media") {
      command.run = [](app::Arguments&) -> app::Answer { return OrderedJson(picked_paths().root.string()); };
    }
    if (command.name == "pick_track_list_file") {
      command.run = [](app::Arguments&) -> app::Answer {
        auto file = matching::describe_track_list_file(picked_paths().list);
        // A list that cannot be described is answered with its error, as a command's failure.
        if (!file) return std::move(file).error();
        OrderedJson described;
        to_json(described, *file);
        return described;
      };
    }
  }
  return table;
}

}  // namespace vaskel::testing
