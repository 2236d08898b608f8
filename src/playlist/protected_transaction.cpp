#include "playlist/protected_transaction.hpp"

#include <sqlite3.h>

#include <utility>

#include "common/fill.hpp"

namespace vaskel::playlist {

namespace {

// The failure of `sql` on `connection`, told as `held` when another
// program's lock kept it from running within the wait allowed, else as
// `failed` with SQLite's message. Read before anything else runs on the
// connection, which would replace its error code.
Error transaction_failure(const library::Connection& connection, const Error& error, std::string_view held,
                          std::string_view failed) {
  if (sqlite3_errcode(connection.handle()) == SQLITE_BUSY) return {std::string(held)};
  return {fill_in(failed, error.message)};
}

}  // namespace

Result<ProtectedTransaction> ProtectedTransaction::begin_immediate(library::Connection& connection) {
  if (auto begun = library::execute(connection, "BEGIN IMMEDIATE"); !begun) {
    return transaction_failure(connection, begun.error(), kHeldByWriterMessage,
                               "Cannot start the protected database transaction: {}");
  }
  return ProtectedTransaction(connection);
}

Result<void> ProtectedTransaction::commit() {
  library::Connection* connection = std::exchange(connection_, nullptr);
  auto committed = library::execute(*connection, "COMMIT");
  if (committed) return committed;
  const Error failure = transaction_failure(*connection, committed.error(), kHeldByReaderMessage,
                                            "Cannot commit the playlist transaction: {}");
  if (connection->in_transaction()) (void)library::execute(*connection, "ROLLBACK");
  return failure;
}

ProtectedTransaction::~ProtectedTransaction() {
  if (connection_ != nullptr && connection_->in_transaction()) {
    (void)library::execute(*connection_, "ROLLBACK");
  }
}

ProtectedTransaction::ProtectedTransaction(ProtectedTransaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

}  // namespace vaskel::playlist
