// The one write transaction of the system: BEGIN IMMEDIATE on the editing
// connection, owned by a guard until it is committed, so that every way out
// of the write without a commit rolls back.
#pragma once

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::playlist {

class ProtectedTransaction {
 public:
  // Executes "BEGIN IMMEDIATE": SQLite's write lock is taken at once (after
  // the connection's busy timeout at most), so no other connection writes
  // until the commit or rollback. SQLite's message on failure; no
  // transaction exists then.
  static Result<ProtectedTransaction> begin_immediate(library::Connection& connection);

  // Executes "COMMIT"; afterwards the guard does nothing. When the COMMIT
  // fails and the connection is still inside the transaction, executes
  // "ROLLBACK" (its error ignored: the COMMIT's is the one reported) and
  // returns the COMMIT's message.
  Result<void> commit();

  // Without a commit, and while the connection is still inside a
  // transaction, executes "ROLLBACK". Its error is ignored: there is no one
  // to tell, and closing the connection rolls an open transaction back
  // anyway.
  ~ProtectedTransaction();
  ProtectedTransaction(ProtectedTransaction&& other) noexcept;
  ProtectedTransaction& operator=(ProtectedTransaction&&) = delete;
  ProtectedTransaction(const ProtectedTransaction&) = delete;
  ProtectedTransaction& operator=(const ProtectedTransaction&) = delete;

 private:
  explicit ProtectedTransaction(library::Connection& connection) : connection_(&connection) {}

  library::Connection* connection_;  // none once committed or moved from
};

}  // namespace vaskel::playlist
