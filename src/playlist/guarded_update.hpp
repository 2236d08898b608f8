// How every linked-list update of the writer runs: it names the value it
// expects to replace in its WHERE clause, and it counts only when it changed
// exactly one row. Anything else means the library is not what the write
// was planned on.
#pragma once

#include <span>
#include <string_view>

#include "common/result.hpp"
#include "library/connection.hpp"
#include "library/single_row.hpp"

namespace vaskel::playlist {

// The two ways a guarded update fails, each step with its own wording.
struct GuardedUpdateMessages {
  std::string_view database_error;  // "{}" takes SQLite's message
  std::string_view not_one_row;     // the expected old value was not there
};

// Binds `parameters`, runs `statement` (an UPDATE prepared on `connection`)
// and leaves it reset for the next run. Triggers' own changes are not
// counted.
Result<void> run_guarded_update(const library::Connection& connection, library::Statement& statement,
                                std::span<const library::SqlParameter> parameters,
                                const GuardedUpdateMessages& messages);

}  // namespace vaskel::playlist
