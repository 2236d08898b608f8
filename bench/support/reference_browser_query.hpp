// The playlist browser's statement in its plainest form: for every entry of
// every playlist, one question to Track whether its track is available.
// The product's statement must give the same rows; a differential test
// compares the two, and the browser benchmark times the sqlite3 shell on
// this one beside the product.
#pragma once

#include <string_view>

namespace vaskel::testing {

inline constexpr std::string_view kReferenceBrowserSql =
    "SELECT p.id, COALESCE(p.title, 'Untitled'), p.parentListId, p.isPersisted, p.nextListId, "
    "( SELECT COUNT(*) FROM PlaylistEntity e WHERE e.listId = p.id AND EXISTS ( SELECT 1 FROM "
    "Track t WHERE t.originDatabaseUuid = e.databaseUuid AND t.originTrackId = e.trackId AND "
    "t.isAvailable = 1 ) ) FROM Playlist p";

}  // namespace vaskel::testing
