#include "playlist/guarded_update.hpp"

#include "common/fill.hpp"

namespace vaskel::playlist {

namespace {

Result<void> bind_and_step(library::Statement& statement, std::span<const library::SqlParameter> parameters) {
  if (auto bound = library::bind_parameters(statement, parameters); !bound) return bound;
  auto stepped = statement.step();
  if (!stepped) return std::move(stepped).error();
  return {};
}

}  // namespace

Result<void> run_guarded_update(const library::Connection& connection, library::Statement& statement,
                                std::span<const library::SqlParameter> parameters,
                                const GuardedUpdateMessages& messages) {
  const Result<void> ran = bind_and_step(statement, parameters);
  statement.reset();
  if (!ran) return fail(fill_in(messages.database_error, ran.error().message));
  if (connection.changes() != 1) return fail(std::string(messages.not_one_row));
  return {};
}

}  // namespace vaskel::playlist
