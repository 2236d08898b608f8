/*
 * Checks a finished but uncommitted write in two ways: by the number of rows the connection has
 * changed, and by reading back the title and entries. WriteAccount notes the connection's change
 * counter when it is made, and check() takes the difference before it calls reads_back_as_written.
 * Both must be given the same connection, because the counter belongs to it.
 */
#include "playlist/write_account.hpp"

#include <sqlite3.h>

#include <array>

#include "common/fill.hpp"
#include "library/single_row.hpp"
#include "library/tables/playlist_entity_table.hpp"
#include "library/tables/playlist_table.hpp"

namespace vaskel::playlist {

namespace {

using library::Statement;

// SQLite's running count since the connection was opened, with changes by triggers and foreign-key
// actions included; only the difference between two readings says anything about one transaction.
std::int64_t total_changes(const library::Connection& connection) {
  return sqlite3_total_changes64(connection.handle());
}

// A playlist row that is gone gives false, not an error: errors are kept for reads that fail.
Result<bool> title_reads_back(const library::Connection& connection, const WrittenRows& written) {
  auto statement = Statement::prepare(connection, library::kPlaylistTitleSql);
  if (!statement) return std::move(statement).error();
  if (auto bound = statement->bind(1, written.playlist_id); !bound) return std::move(bound).error();
  auto row = statement->step();
  if (!row) return std::move(row).error();
  if (!*row) return false;
  auto title = statement->optional_text(0);
  if (!title) return std::move(title).error();
  return *title == written.title;
}

Result<bool> entries_read_back(const library::Connection& connection, const WrittenRows& written) {
  auto statement = Statement::prepare(connection, library::kListEntriesSql);
  if (!statement) return std::move(statement).error();
  if (auto bound = statement->bind(1, written.playlist_id); !bound) return std::move(bound).error();
  for (const PlannedEntry& entry : written.entries) {
    auto row = statement->step();
    if (!row) return std::move(row).error();
    if (!*row) return false;
    auto track_id = statement->optional_integer(0);
    if (!track_id) return std::move(track_id).error();
    auto database_uuid = statement->optional_text(1);
    if (!database_uuid) return std::move(database_uuid).error();
    if (*track_id != entry.track.origin_track_id || *database_uuid != entry.track.database_uuid) return false;
  }
  // One step past the plan must find no row, or the playlist holds more entries than planned. For
  // an empty plan this is the only step taken.
  auto more = statement->step();
  if (!more) return std::move(more).error();
  return !*more;
}

}  // namespace

Result<bool> reads_back_as_written(const library::Connection& connection, const WrittenRows& written) {
  for (const auto read_back : {title_reads_back, entries_read_back}) {
    auto same = read_back(connection, written);
    // Passes on a failed read as well as a mismatch, so the entries are not read once the title
    // differs.
    if (!same || !*same) return same;
  }
  return true;
}

WriteAccount::WriteAccount(const library::Connection& connection) : changes_before_(total_changes(connection)) {}

Result<void> WriteAccount::check(const library::Connection& connection, const WrittenRows& written) const {
  // If the counter stood at 40 and the write's own statements changed 5 rows, it must now be 45;
  // one extra row changed by a trigger makes it 46 and fails the check.
  if (total_changes(connection) - changes_before_ != written.rows_changed) {
    return fail(std::string(kUnaccountedChangeMessage));
  }
  auto same = reads_back_as_written(connection, written);
  if (!same) return fail(fill_in("Cannot verify the rows written to m.db: {}", same.error().message));
  if (!*same) return fail(std::string(kUnaccountedChangeMessage));
  return {};
}

}  // namespace vaskel::playlist
