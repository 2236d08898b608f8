#include "playlist/protected_transaction.hpp"

#include <utility>

namespace vaskel::playlist {

Result<ProtectedTransaction> ProtectedTransaction::begin_immediate(library::Connection& connection) {
  if (auto begun = library::execute(connection, "BEGIN IMMEDIATE"); !begun) return std::move(begun).error();
  return ProtectedTransaction(connection);
}

Result<void> ProtectedTransaction::commit() {
  library::Connection* connection = std::exchange(connection_, nullptr);
  auto committed = library::execute(*connection, "COMMIT");
  if (!committed && connection->in_transaction()) (void)library::execute(*connection, "ROLLBACK");
  return committed;
}

ProtectedTransaction::~ProtectedTransaction() {
  if (connection_ != nullptr && connection_->in_transaction()) {
    (void)library::execute(*connection_, "ROLLBACK");
  }
}

ProtectedTransaction::ProtectedTransaction(ProtectedTransaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

}  // namespace vaskel::playlist
