// The playlist sidebar: every playlist of m.db read once, read-only, and
// the tree of the visible ones built from the rows.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.hpp"
#include "library/connection.hpp"
#include "library/playlist_tree.hpp"
#include "library/read_only.hpp"

namespace vaskel::library {

// Every playlist with the number of its entries whose track is available;
// the row order carries no meaning. One pass over Engine DJ's index of the
// entries counts, per listId, those whose (trackId, databaseUuid) is an
// available track's identity, asked of available_track
// (detail/available_tracks.hpp); each playlist then sums the counts of the
// listIds equal to its id, which keeps entries whose listIds differ in kind
// but equal the id (as 5 and '5' do on an untyped column) together: the
// counts are those of the per-entry question, asking Track for every entry
// whether its track is available, which takes three B-tree searches per
// entry and several times as long on a large library.
inline constexpr std::string_view kPlaylistBrowserSql =
    "WITH counts(listId, entries) AS (\n"
    "    SELECT listId, COUNT(*) FROM PlaylistEntity\n"
    "    WHERE available_track(trackId, databaseUuid)\n"
    "    GROUP BY listId\n"
    "    )\n"
    "    SELECT p.id, COALESCE(p.title, 'Untitled'), p.parentListId, p.isPersisted, p.nextListId,\n"
    "    COALESCE((SELECT SUM(entries) FROM counts WHERE counts.listId = p.id), 0)\n"
    "    FROM Playlist p";

// The browser's statement on `connection`, once the available tracks are
// read and available_track is defined on it; SQLite's message when Track
// cannot be read or the statement cannot be prepared.
Result<Statement> prepare_playlist_browser_statement(const Connection& connection);

// The tree of the library under `root`. Visibility is Playlist.isPersisted
// alone: a hidden playlist is left out with everything below it. Siblings
// come in the chain order of their parent's list, hidden ones taking their
// place in it; broken lists put the members outside the walked part after
// it by descending id. Playlists whose parent is missing, or whose parents
// form a cycle, are not reachable from the top level and are not shown.
//
// Fails with the messages of locate_library_database and open_read_only,
// unchanged, or with "Cannot read playlist structure: {}" when the
// statement cannot be prepared or stepped or any row holds a value of the
// wrong kind; no partial tree is returned. The connection is closed before
// it returns.
Result<PlaylistTree> load_playlist_browser(const std::filesystem::path& root,
                                           const BusyBudget& budget = BusyBudget());

}  // namespace vaskel::library
