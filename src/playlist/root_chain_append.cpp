/*
 * Appends one playlist to the end of the top-level chain and returns its id with the number of
 * rows its statements changed. The chain is first read and refused unless it has a single tail and
 * no negative link. In a chain that already has playlists, the old tail is then given a temporary
 * negative link, the new row is inserted, and the old tail is linked to the new id. The steps run
 * in that order inside the caller's write transaction. A failure midway leaves the temporary link
 * in place, and the caller's rollback is what removes it.
 */
#include "playlist/root_chain_append.hpp"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "common/fill.hpp"
#include "library/single_row.hpp"
#include "library/tables/playlist_table.hpp"
#include "playlist/guarded_update.hpp"

namespace vaskel::playlist {

namespace {

// Reads every tail rather than stopping at the first, so that the caller can tell one from none or
// several and report the number.
Result<std::vector<std::int64_t>> read_root_tails(const library::Connection& connection) {
  auto statement = library::Statement::prepare(connection, library::kRootTailsSql);
  if (!statement) return std::move(statement).error();
  std::vector<std::int64_t> tails;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::move(row).error();
    if (!*row) return tails;
    auto id = statement->integer(0);
    if (!id) return std::move(id).error();
    tails.push_back(*id);
  }
}

// Prepares `sql` and runs it as a guarded update once.
Result<void> update_once(const library::Connection& connection, std::string_view sql,
                         std::span<const library::SqlParameter> parameters, const GuardedUpdateMessages& messages) {
  // A statement that cannot be prepared is reported through the caller's database_error text, so
  // each step keeps its own wording.
  auto statement = library::Statement::prepare(connection, sql);
  if (!statement) return fail(fill_in(messages.database_error, statement.error().message));
  return run_guarded_update(connection, *statement, parameters, messages);
}

Result<std::int64_t> insert_playlist(const library::Connection& connection, std::string_view title,
                                     std::string_view last_edit_time) {
  auto statement = library::Statement::prepare(connection, library::kInsertRootPlaylistSql);
  if (!statement) return std::move(statement).error();
  const std::array<library::SqlParameter, 2> parameters = {std::string(title), std::string(last_edit_time)};
  if (auto ran = library::execute_with_parameters(*statement, parameters); !ran) return std::move(ran).error();
  // Read straight after the insert, since a later insert on this connection would replace the
  // value.
  return connection.last_insert_row_id();
}

}  // namespace

// Maps a tail id of zero or more to a negative number of its own: 7 gives -8, and 0 gives -1,
// where plain negation would leave 0. The largest 64-bit id still fits.
std::int64_t reserved_tail_link(std::int64_t tail_id) { return -1 - tail_id; }

Result<AppendedPlaylist> append_playlist_to_root_chain(const library::Connection& connection,
                                                       std::string_view title, std::string_view last_edit_time) {
  // The chain as it stands: how many top-level playlists, and which ends it.
  auto roots = library::query_integer(connection, library::kCountRootPlaylistsSql);
  if (!roots) return fail(fill_in("Cannot inspect the root playlist chain: {}", roots.error().message));
  auto tails = read_root_tails(connection);
  if (!tails) return fail(fill_in("Cannot inspect the root playlist tail: {}", tails.error().message));
  // No tail at all is refused as well as several; past this check front() has exactly one id to
  // return.
  if (*roots >= 1 && tails->size() != 1) {
    return fail(fill_in("The root playlist chain has {} tails instead of one. No changes were made.",
                        tails->size()));
  }

  // The first top-level playlist of a library links to nothing.
  if (*roots == 0) {
    auto created = insert_playlist(connection, title, last_edit_time);
    if (!created) return fail(fill_in("Cannot create the visible playlist: {}", created.error().message));
    // One row changed: the insert alone, as there is no older tail to relink.
    return AppendedPlaylist{*created, 1};
  }

  // A negative link is the mark of an unfinished append; the reservation
  // below must be the only one.
  const std::int64_t tail = tails->front();
  auto negative = library::query_integer(connection, library::kCountNegativeRootLinksSql);
  if (!negative) return fail(fill_in("Cannot reserve a protected playlist link: {}", negative.error().message));
  if (*negative != 0) {
    return fail("The root playlist chain contains an unsupported negative link. No changes were made.");
  }

  // Reserve the tail, so that the new playlist is inserted as the only row
  // ending the chain, then link the reserved tail to it.
  const std::int64_t reservation = reserved_tail_link(tail);
  const std::array<library::SqlParameter, 2> reserve = {reservation, tail};
  if (auto reserved = update_once(connection, library::kReserveRootTailSql, reserve,
                                  {"Cannot prepare the root playlist tail: {}",
                                   "The root playlist tail changed during the protected transaction."});
      !reserved) {
    return std::move(reserved).error();
  }
  auto created = insert_playlist(connection, title, last_edit_time);
  if (!created) return fail(fill_in("Cannot create the visible playlist: {}", created.error().message));
  // With tail 7 and new id 12, the values are 12, 7 and -8.
  const std::array<library::SqlParameter, 3> link = {*created, tail, reservation};
  if (auto linked = update_once(connection, library::kLinkRootTailSql, link,
                                {"Cannot append the new playlist to the root chain: {}",
                                 "Could not safely append the new playlist to the root chain."});
      !linked) {
    return std::move(linked).error();
  }
  // Three changes over two rows: the old tail counts twice, for its reservation and its final
  // link, and the new playlist once. The caller adds this to the entry rows for its account of the
  // transaction.
  return AppendedPlaylist{*created, 3};
}

}  // namespace vaskel::playlist
