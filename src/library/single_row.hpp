// Small fixed-shape queries: each member binds a fixed set of parameters by
// position, steps once and reads the first row with strict column kinds.
// The callers prepare the statements (the SQL texts are theirs) and own
// them; a member leaves its statement reset, succeeded or failed, so the
// caller may run it again.
//
// Failure texts: SQLite's own message; "Query returned no rows"; "Wrong
// number of parameters passed to query. Got {}, needed {}"; the column-type
// error of connection.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::library {

using SqlParameter = std::variant<std::int64_t, std::string>;

// Binds `parameters` in order from position 1; fails when their number is
// not the statement's ("Wrong number of parameters passed to query. Got {},
// needed {}") or a bind fails.
Result<void> bind_parameters(Statement& statement, std::span<const SqlParameter> parameters);

// Binds `parameters` and steps `statement` once, reading no row: an INSERT
// or UPDATE. Leaves it reset for the next run; the connection's changes()
// and last_insert_row_id() still tell what the run did.
Result<void> execute_with_parameters(Statement& statement, std::span<const SqlParameter> parameters);

// Column 0 as text: "PRAGMA quick_check" and the like.
Result<std::string> query_row_text(Statement& statement);

// Columns 0, 1, 2 as integers, formatted "{}.{}.{}".
Result<std::string> query_row_schema_version(Statement& statement);

// Where a track's audio lives, as the playlist writer checks it.
struct TrackLocation {
  std::string path;
  std::string streaming_source;
  std::string uri;
  std::int64_t is_available = 0;
  bool operator==(const TrackLocation&) const = default;
};

// Parameters bound in order from position 1; columns 0-2 text, 3 integer.
Result<TrackLocation> query_row_track_location(Statement& statement,
                                               std::span<const SqlParameter> parameters);

// A new playlist's flags and link, as the playlist writer reads them back.
struct RootPlaylistFlags {
  std::int64_t is_persisted = 0;
  std::int64_t is_explicitly_exported = 0;
  std::int64_t next_list_id = 0;
  bool operator==(const RootPlaylistFlags&) const = default;
};

// Parameter 1 the playlist id; columns 0-2 integers.
Result<RootPlaylistFlags> query_row_root_playlist_flags(Statement& statement, std::int64_t id);

// Column 0 as an integer: COUNT queries and integer pragmas.
Result<std::int64_t> query_row_integer(Statement& statement);
Result<std::int64_t> query_row_integer_by_text(Statement& statement, std::string_view text);
Result<std::int64_t> query_row_table_exists(Statement& statement, std::string_view table);
Result<std::int64_t> query_row_integer_by_id(Statement& statement, std::int64_t id);

// Prepares `sql` and reads its integer, with the error kept.
Result<std::int64_t> query_integer(const Connection& connection, std::string_view sql);

// Prepares `sql` and reads its column 0 as text ("PRAGMA quick_check"),
// with the error kept.
Result<std::string> query_text(const Connection& connection, std::string_view sql);

// The integer of `sql`, or none on any failure.
std::optional<std::int64_t> query_pragma_int(const Connection& connection, std::string_view sql);

// The integer of `sql`, or 0 on any failure: only for figures that are
// reported, never for one that a decision rests on.
std::int64_t query_count(const Connection& connection, std::string_view sql);

// The row count of `table` (its name matched in any ASCII case; views do not
// count): none when there is no such table, an error when the lookup or the
// count fails.
Result<std::optional<std::int64_t>> table_row_count(const Connection& connection,
                                                    std::string_view table);

// table_row_count with failure folded into none.
std::optional<std::int64_t> count_if_table_exists(const Connection& connection,
                                                  std::string_view table);

}  // namespace vaskel::library
