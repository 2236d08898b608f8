// The second line behind the schema gate, before the commit: SQLite's own
// count of the rows the transaction changed, triggers' changes included,
// equals the rows the writer's statements changed themselves, and what they
// wrote reads back as written. A trigger that is not Engine DJ's, or a
// foreign key's action, gets past the gate only if the gate itself is
// wrong; this proves that it changed nothing, whatever table, column or
// order it touched.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/result.hpp"
#include "library/connection.hpp"
#include "playlist/creation_plan.hpp"

namespace vaskel::playlist {

inline constexpr std::string_view kUnaccountedChangeMessage =
    "m.db changed in ways the write did not make (a trigger or a foreign-key action in the database changed other "
    "rows or the rows written). No changes were committed.";

// What the write made: its playlist, with the rows its own statements
// changed, and the entries in plan order.
struct WrittenRows {
  std::int64_t playlist_id = 0;
  std::string_view title;
  std::int64_t rows_changed = 0;
  std::span<const PlannedEntry> entries;
};

// Whether the playlist's title is `written.title` byte for byte and its
// entries in id order hold the planned (trackId, databaseUuid) pairs, no
// more and no fewer; SQLite's message when they cannot be read.
Result<bool> reads_back_as_written(const library::Connection& connection, const WrittenRows& written);

class WriteAccount {
 public:
  // Counts from here, inside the transaction, before the first write.
  explicit WriteAccount(const library::Connection& connection);

  // Once the playlist and its entries are written: the transaction changed
  // exactly `written.rows_changed` rows, the playlist's title is
  // `written.title` byte for byte, and its entries in id order hold the
  // planned (trackId, databaseUuid) pairs. kUnaccountedChangeMessage
  // otherwise; "Cannot verify the rows written to m.db: {}" when they cannot be
  // read.
  Result<void> check(const library::Connection& connection, const WrittenRows& written) const;

 private:
  std::int64_t changes_before_;
};

}  // namespace vaskel::playlist
