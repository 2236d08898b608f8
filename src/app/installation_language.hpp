// The interface language chosen when the program was installed: the
// installer leaves it in "installer-language.txt" in the per-user data
// folder, and the page asks for it while it has no language of its own.
#pragma once

#include <optional>
#include <string>

#include "app/host.hpp"

namespace vaskel::app {

// The code ("sk", "en", "de", "fr", "it", "es", "pl", "cs" or "hu") that the
// file holds, in lower case and trimmed of white space; none when the folder
// is unknown, the file is missing or unreadable, is not UTF-8, or holds
// anything else. Never fails; only reads.
std::optional<std::string> get_installation_language(const AppHandle& app);

}  // namespace vaskel::app
