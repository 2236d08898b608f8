#include "app/command_table.hpp"

#include "app/external_pages.hpp"
#include "app/folder_pickers.hpp"
#include "app/installation_language.hpp"

namespace vaskel::app {

namespace {

// Each entry reads its arguments in the documented order before the body
// runs; the body's own messages pass through unchanged.
constexpr Command kCommands[] = {
    {"pick_engine_media", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const auto language = args.read_optional_string("language");
       return answer(pick_engine_media(args.host().dialogs(), language));
     }},
    {"pick_backup_folder", CommandMode::Sync,
     [](Arguments& args) -> Answer { return answer(pick_backup_folder(args.host().dialogs())); }},
    {"open_external_page", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const std::string page = args.read_string("page");
       return answer(open_external_page(args.host().browser(), page));
     }},
    {"get_installation_language", CommandMode::Sync,
     [](Arguments& args) -> Answer { return answer(get_installation_language(args.application())); }},
};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

}  // namespace vaskel::app
