// The consistency counts of a main database: how the playlist tree, the
// entries and their links hang together, and the recently edited playlists.
// The media inspection turns them into its verdict.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "library/connection.hpp"
#include "library/playlist_ancestry.hpp"

namespace vaskel::library {

inline constexpr std::string_view kUntitledPlaylist = "Untitled";

// One recently edited playlist.
struct PlaylistSummary {
  std::int64_t id = 0;
  std::string title;               // "Untitled" when NULL; an empty title stays empty
  std::int64_t parent_list_id = 0;
  std::int64_t entry_count = 0;    // entries with this listId, available or not
  std::int64_t child_count = 0;
  std::optional<std::string> last_edit_time;  // as stored
  bool is_persisted = false;
  bool is_explicitly_exported = false;
  bool operator==(const PlaylistSummary&) const = default;
};

void to_json(OrderedJson& json, const PlaylistSummary& summary);

struct PlaylistDiagnostics {
  std::int64_t root_playlist_count = 0;
  std::int64_t empty_playlist_count = 0;       // neither entries nor children
  std::int64_t linked_track_entry_count = 0;   // rows of the entry-to-track join
  // Entries minus linked_track_entry_count; negative when several tracks
  // share one origin pair.
  std::int64_t unresolved_track_entry_count = 0;
  std::int64_t orphan_parent_count = 0;
  std::int64_t orphan_next_playlist_count = 0;
  std::int64_t orphan_playlist_entry_count = 0;
  std::int64_t orphan_next_entry_count = 0;
  std::uint64_t playlist_chain_issue_count = 0;
  std::uint64_t entry_chain_issue_count = 0;
  std::vector<PlaylistSummary> recent_playlists;  // at most 20, newest edit first
  bool operator==(const PlaylistDiagnostics&) const = default;
};

void to_json(OrderedJson& json, const PlaylistDiagnostics& diagnostics);

// What the consistency statements found.
struct ConsistencyReading {
  // None when the tables are missing or the recent-playlists statement
  // cannot be used; the counts are then not reported.
  std::optional<PlaylistDiagnostics> diagnostics;
  // Whether a playlist is its own ancestor or nested too deep; both also
  // make the library inconsistent.
  PlaylistAncestry ancestry;
  // False when a link or orphan count is not 0, the parents form a cycle or
  // nest too deep, and also when a statement that decides it could not run
  // or read to the end: a library is only called consistent after every
  // check has been made.
  bool consistent = true;
};

// Runs the consistency statements on a connection to the main database.
// A library without the Playlist, PlaylistEntity or Track table has no
// diagnostics and stays consistent (there is nothing to contradict).
ConsistencyReading read_playlist_diagnostics(const Connection& connection);

// The rows of the prepared recent-playlists statement, in its order. A row
// with a value of the wrong kind is skipped; a failing step ends the list.
std::vector<PlaylistSummary> read_recent_playlists(Statement& statement);

}  // namespace vaskel::library
