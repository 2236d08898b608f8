// The refusal of a library that may not be edited, worded alike where the
// command checks the inspection before anything is written and where the
// write checks the file it holds once more inside its transaction.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace vaskel::playlist {

// Fails, first, on a schema other than "3.0.2" ("Playlist editing is
// enabled only for the tested Engine schema 3.0.2. This media reports {}.",
// {} the version or "an unknown schema"): that refusal says the most. In
// its place, when the warnings say a program is at work on the library,
// those warnings ("... Close Engine DJ ..."); and when the warnings hold
// no schema warning, the schema was not judged: the warnings, joined by
// one space. Otherwise, when `editable` is
// false, with the warnings joined by one space, or "The library did not
// pass the editing safety checks." when there are none.
Result<void> check_editing_verdict(const std::optional<std::string>& schema_version, bool editable,
                                   const std::vector<std::string>& warnings);

}  // namespace vaskel::playlist
