// The statements on Playlist, one row per playlist: its title, its parent
// (kTopLevel for a top-level playlist), its visibility and the link to the
// next playlist of the same parent. A statement that joins another table
// stands with the table whose rows it reads: the browser's, which counts
// each playlist's entries, stands here; those that read entries and look
// up their playlist stand with PlaylistEntity.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/tables/chain_table.hpp"

namespace vaskel::library {

inline constexpr char kPlaylistTable[] = "Playlist";

inline constexpr std::int64_t kTopLevel = 0;  // the parentListId of a top-level playlist

// The playlists of one parent, linked by nextListId.
inline constexpr ChainTable kPlaylistChains = {kPlaylistTable, "parentListId", "nextListId"};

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

// Every playlist's id and parent.
inline constexpr std::string_view kPlaylistParentLinksSql = "SELECT id, parentListId FROM Playlist";

inline constexpr std::string_view kPlaylistExistsSql = "SELECT COUNT(*) FROM Playlist WHERE id = ?1";

// The top-level playlists, counted by the consistency checks
// (playlist_diagnostics.hpp) and by the writer before it appends.
inline constexpr std::string_view kCountRootPlaylistsSql = "SELECT COUNT(*) FROM Playlist WHERE parentListId = 0";

// The other consistency counts: the playlists with neither entries nor
// children, those whose parent is no playlist, and the links to no
// playlist or to one of another parent.
inline constexpr std::string_view kCountEmptyPlaylistsSql =
    "SELECT COUNT(*)\n"
    "    FROM Playlist p\n"
    "    WHERE NOT EXISTS (SELECT 1 FROM PlaylistEntity e WHERE e.listId = p.id)\n"
    "    AND NOT EXISTS (SELECT 1 FROM Playlist c WHERE c.parentListId = p.id)";

inline constexpr std::string_view kCountOrphanParentsSql =
    "SELECT COUNT(*)\n"
    "    FROM Playlist p\n"
    "    LEFT JOIN Playlist parent ON parent.id = p.parentListId\n"
    "    WHERE p.parentListId <> 0 AND parent.id IS NULL";

inline constexpr std::string_view kCountOrphanNextPlaylistsSql =
    "SELECT COUNT(*)\n"
    "    FROM Playlist p\n"
    "    LEFT JOIN Playlist next ON next.id = p.nextListId\n"
    "    WHERE p.nextListId <> 0\n"
    "    AND (next.id IS NULL OR next.parentListId <> p.parentListId)";

// The most recently edited playlists, each with its counts of entries and
// children, in the columns of PlaylistSummary.
inline constexpr std::string_view kRecentPlaylistsSql =
    "SELECT\n"
    "    p.id,\n"
    "    p.title,\n"
    "    p.parentListId,\n"
    "    (SELECT COUNT(*) FROM PlaylistEntity e WHERE e.listId = p.id),\n"
    "    (SELECT COUNT(*) FROM Playlist c WHERE c.parentListId = p.id),\n"
    "    p.lastEditTime,\n"
    "    p.isPersisted,\n"
    "    p.isExplicitlyExported\n"
    "FROM Playlist p\n"
    "ORDER BY COALESCE(p.lastEditTime, '') DESC, p.id DESC\n"
    "LIMIT 20";

// The playlist writer's. A top-level playlist of the title ?1 in any
// letter case.
inline constexpr std::string_view kCountRootPlaylistsWithTitleSql =
    "SELECT COUNT(*) FROM Playlist WHERE parentListId = 0 AND title = ?1 COLLATE NOCASE";

// The ends of the top-level chain, and the links that mark an append left
// unfinished.
inline constexpr std::string_view kRootTailsSql =
    "SELECT id FROM Playlist WHERE parentListId = 0 AND nextListId = 0";
inline constexpr std::string_view kCountNegativeRootLinksSql =
    "SELECT COUNT(*) FROM Playlist WHERE parentListId = 0 AND nextListId < 0";

// The append's three changes, each a guarded update or the insert between:
// the tail ?2 reserved with the mark ?1, the new playlist (title ?1, last
// edit ?2) inserted as the only row ending the chain, the reserved tail ?2
// linked to it (?1) in place of the mark ?3.
inline constexpr std::string_view kReserveRootTailSql =
    "UPDATE Playlist SET nextListId = ?1 WHERE id = ?2 AND parentListId = 0 AND nextListId = 0";
inline constexpr std::string_view kInsertRootPlaylistSql =
    "INSERT INTO Playlist (title, parentListId, isPersisted, nextListId, lastEditTime, isExplicitlyExported) "
    "VALUES (?1, 0, 1, 0, ?2, 1)";
inline constexpr std::string_view kLinkRootTailSql =
    "UPDATE Playlist SET nextListId = ?1 WHERE id = ?2 AND parentListId = 0 AND nextListId = ?3";

// What the writer reads back of the playlist ?1 it made.
inline constexpr std::string_view kPlaylistTitleSql = "SELECT title FROM Playlist WHERE id = ?1";
inline constexpr std::string_view kRootPlaylistFlagsSql =
    "SELECT isPersisted, isExplicitlyExported, nextListId FROM Playlist WHERE id = ?1 AND parentListId = 0";
// The links of the top-level chain it joined, as (id, nextListId).
inline constexpr std::string_view kRootLinksSql = "SELECT id, nextListId FROM Playlist WHERE parentListId = 0";

}  // namespace vaskel::library
