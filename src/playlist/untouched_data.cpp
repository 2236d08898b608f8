/*
 * Reduces the playlist, entry and track tables to row counts and column sums, and compares a
 * reading taken before a write with one taken after it. read_other_data runs three aggregate
 * queries through first_row and fills one OtherData from them. check_other_data_untouched repeats
 * that reading without the new playlist, adjusts the earlier figures for the one expected link
 * change and requires equality. The earlier reading must therefore be taken before the first
 * write.
 */
#include "playlist/untouched_data.hpp"

#include <variant>

#include "common/fill.hpp"
#include "library/single_row.hpp"

namespace vaskel::playlist {

namespace {

using library::Statement;

// parentListId = 0 evaluates to 1 or 0, so its total counts the top-level playlists. TOTAL gives
// 0.0 over no rows, where SUM would give NULL, so an empty table needs no special case.
constexpr std::string_view kPlaylistsSql =
    "SELECT COUNT(*), TOTAL(parentListId = 0), TOTAL(id), TOTAL(parentListId), TOTAL(nextListId), "
    "TOTAL(isPersisted), TOTAL(isExplicitlyExported) FROM Playlist WHERE id <> ?1";
constexpr std::string_view kEntriesSql =
    "SELECT COUNT(*), TOTAL(id), TOTAL(listId), TOTAL(trackId), TOTAL(nextEntityId), TOTAL(membershipReference) "
    "FROM PlaylistEntity WHERE listId <> ?1";
constexpr std::string_view kTracksSql = "SELECT COUNT(*), TOTAL(id) FROM Track";

// The first row of `sql` with ?1 bound to `excluded` when it has one.
Result<Statement> first_row(const library::Connection& connection, std::string_view sql, std::int64_t excluded) {
  auto statement = Statement::prepare(connection, sql);
  if (!statement) return std::move(statement).error();
  // The track query has no ?1, so there is nothing to bind and the whole table is read both times.
  if (statement->parameter_count() == 1) {
    if (auto bound = statement->bind(1, excluded); !bound) return std::move(bound).error();
  }
  auto row = statement->step();
  if (!row) return std::move(row).error();
  if (!*row) return fail("Query returned no rows");
  // The statement is handed back still standing on its row, since the callers read the columns
  // from it.
  return statement;
}

// A TOTAL() column: always REAL.
double total(const Statement& statement, int column) {
  const library::ColumnValue value = statement.value(column);
  return std::holds_alternative<double>(value) ? std::get<double>(value) : -1;
}

}  // namespace

Result<OtherData> read_other_data(const library::Connection& connection, std::int64_t excluded) {
  OtherData data;
  auto playlists = first_row(connection, kPlaylistsSql, excluded);
  if (!playlists) return std::move(playlists).error();
  auto count = playlists->integer(0);
  if (!count) return std::move(count).error();
  data.playlists = *count;
  data.root_playlists = static_cast<std::int64_t>(total(*playlists, 1));
  data.playlist_ids = total(*playlists, 2);
  data.parent_ids = total(*playlists, 3);
  data.next_ids = total(*playlists, 4);
  data.persisted = total(*playlists, 5);
  data.exported = total(*playlists, 6);

  auto entries = first_row(connection, kEntriesSql, excluded);
  if (!entries) return std::move(entries).error();
  count = entries->integer(0);
  if (!count) return std::move(count).error();
  data.entries = *count;
  data.entry_ids = total(*entries, 1);
  data.entry_lists = total(*entries, 2);
  data.entry_tracks = total(*entries, 3);
  data.entry_next_ids = total(*entries, 4);
  data.memberships = total(*entries, 5);

  auto tracks = first_row(connection, kTracksSql, excluded);
  if (!tracks) return std::move(tracks).error();
  count = tracks->integer(0);
  if (!count) return std::move(count).error();
  data.tracks = *count;
  data.track_ids = total(*tracks, 1);
  return data;
}

Result<void> check_other_data_untouched(const library::Connection& connection, const OtherData& before,
                                        std::int64_t list_id) {
  auto after = read_other_data(connection, list_id);
  if (!after) return fail(fill_in("Cannot verify the rest of m.db: {}", after.error().message));
  // With next ids summing to 12 before the write and a new playlist 9, the sum without playlist 9
  // must now be 21. Without an earlier top-level playlist no link moved, and it must still be 12.
  OtherData expected = before;
  // The old tail, if there was one, went from 0 to the new playlist.
  if (before.root_playlists > 0) expected.next_ids += static_cast<double>(list_id);
  if (*after != expected) return fail(std::string(kOtherDataChangedMessage));
  return {};
}

}  // namespace vaskel::playlist
