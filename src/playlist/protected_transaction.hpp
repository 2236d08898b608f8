// The one write transaction of the system: BEGIN IMMEDIATE on the editing
// connection, owned by a guard until it is committed, so that every way out
// of the write without a commit rolls back.
#pragma once

#include <string_view>

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::playlist {

// In place of SQLite's "database is locked": the write lock another
// program held past the wait allowed, and the reads it kept open past it,
// which keep a rollback journal's commit from taking the file.
inline constexpr std::string_view kHeldByWriterMessage =
    "Another program was writing to the library (it held m.db's write lock) and did not finish within the "
    "time the write may wait. No changes were committed. Close Engine DJ, or the program that has the "
    "library open, and try again.";
inline constexpr std::string_view kHeldByReaderMessage =
    "Another program kept reading the library (it held a lock on m.db) past the time the write may wait, "
    "so the playlist could not be committed. No changes were committed. Close Engine DJ, or the program "
    "that has the library open, and try again.";

class ProtectedTransaction {
 public:
  // Executes "BEGIN IMMEDIATE": SQLite's write lock is taken at once (after
  // the connection's busy timeout at most), so no other connection writes
  // until the commit or rollback. kHeldByWriterMessage when another
  // connection kept the lock, else "Cannot start the protected database
  // transaction: {}" with SQLite's message; no transaction exists then.
  static Result<ProtectedTransaction> begin_immediate(library::Connection& connection);

  // Executes "COMMIT"; afterwards the guard does nothing. When the COMMIT
  // fails and the connection is still inside the transaction, executes
  // "ROLLBACK" (its error ignored: the COMMIT's is the one reported).
  // kHeldByReaderMessage when another connection's lock kept it from
  // committing, else "Cannot commit the playlist transaction: {}" with
  // SQLite's message.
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
