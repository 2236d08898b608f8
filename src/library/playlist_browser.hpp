// The playlist sidebar: every playlist of m.db read once, read-only, and
// the tree of the visible ones built from the rows.
#pragma once

#include <filesystem>

#include "common/result.hpp"
#include "library/connection.hpp"
#include "library/playlist_tree.hpp"
#include "library/read_only.hpp"

namespace vaskel::library {

// The browser's statement (kPlaylistBrowserSql) on `connection`, once the available tracks are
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
