/*
 * Runs one prepared update and turns its row count into success or failure.
 */
#include "playlist/guarded_update.hpp"

#include "common/fill.hpp"

namespace vaskel::playlist {

Result<void> run_guarded_update(const library::Connection& connection, library::Statement& statement,
                                std::span<const library::SqlParameter> parameters,
                                const GuardedUpdateMessages& messages) {
  const Result<void> ran = library::execute_with_parameters(statement, parameters);
  if (!ran) return fail(fill_in(messages.database_error, ran.error().message));
  // Asked before anything else runs on the connection, which could replace the count. Nothing is
  // undone here: after 2 changed rows, both stay changed until the caller rolls back.
  if (connection.changes() != 1) return fail(std::string(messages.not_one_row));
  return {};
}

}  // namespace vaskel::playlist
