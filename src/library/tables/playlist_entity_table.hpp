// The statements on PlaylistEntity, one row per entry of a playlist: its
// list, its track by the origin pair (trackId, databaseUuid) and the link to
// the next entry of the same list. A statement that joins another table
// stands with the table whose rows it reads: those here read entries and
// look up each one's track or playlist.
#pragma once

#include <string_view>

#include "library/tables/chain_table.hpp"

namespace vaskel::library {

inline constexpr char kPlaylistEntityTable[] = "PlaylistEntity";

// The entries of one playlist, linked by nextEntityId.
inline constexpr ChainTable kEntryChains = {kPlaylistEntityTable, "listId", "nextEntityId"};

// Every entry, each joined to its available tracks: the FROM clause of the
// track queries below. The join is by the origin pair, never by Track.id; an
// entry whose track is missing or not available comes back once with the
// found flag 0: it is not listed, but it keeps its place in the chain. The
// row order carries no meaning.
inline constexpr std::string_view kEntryTracksJoinSql =
    "    FROM PlaylistEntity e\n"
    "    LEFT JOIN Track t\n"
    "    ON t.originDatabaseUuid = e.databaseUuid\n"
    "    AND t.originTrackId = e.trackId\n"
    "    AND t.isAvailable = 1\n";

// The columns of a listed row, the found flag last; and the links alone
// with the found flag, which order a long playlist before any text is read.
inline constexpr std::string_view kEntryTrackColumnsSql =
    "SELECT e.id, e.nextEntityId, e.databaseUuid, e.trackId,\n"
    "    t.artist, t.title, t.album, t.path, t.length,\n"
    "    CASE WHEN t.id IS NULL THEN 0 ELSE 1 END\n";
inline constexpr std::string_view kEntryLinkColumnsSql =
    "SELECT e.id, e.nextEntityId,\n"
    "    CASE WHEN t.id IS NULL THEN 0 ELSE 1 END\n";

// The entries of the playlist ?1, and its one entry ?2.
inline constexpr std::string_view kOfPlaylistSql = "    WHERE e.listId = ?1";
inline constexpr std::string_view kOfPlaylistEntrySql = "    WHERE e.listId = ?1 AND e.id = ?2";

// The consistency counts (playlist_diagnostics.hpp): the rows of the
// entry-to-track join, the entries of no playlist, and the links to no
// entry or to one of another list.
inline constexpr std::string_view kCountLinkedTrackEntriesSql =
    "SELECT COUNT(*)\n"
    "    FROM PlaylistEntity e\n"
    "    JOIN Track t\n"
    "    ON t.originDatabaseUuid = e.databaseUuid\n"
    "    AND t.originTrackId = e.trackId";
inline constexpr std::string_view kCountOrphanEntriesSql =
    "SELECT COUNT(*)\n"
    "    FROM PlaylistEntity e\n"
    "    LEFT JOIN Playlist p ON p.id = e.listId\n"
    "    WHERE p.id IS NULL";
inline constexpr std::string_view kCountOrphanNextEntriesSql =
    "SELECT COUNT(*)\n"
    "    FROM PlaylistEntity e\n"
    "    LEFT JOIN PlaylistEntity next ON next.id = e.nextEntityId\n"
    "    WHERE e.nextEntityId <> 0\n"
    "    AND (next.id IS NULL OR next.listId <> e.listId)";

// The playlist writer's: an entry of the list ?1 for the track ?2 of the
// database ?3, ending the chain, and the guarded link of the entry ?2 of the
// list ?3 to the entry ?1 after it.
inline constexpr std::string_view kInsertEntitySql =
    "INSERT INTO PlaylistEntity (listId, trackId, databaseUuid, nextEntityId, membershipReference) "
    "VALUES (?1, ?2, ?3, 0, 0)";
inline constexpr std::string_view kLinkEntitySql =
    "UPDATE PlaylistEntity SET nextEntityId = ?1 WHERE id = ?2 AND listId = ?3 AND nextEntityId = 0";

// What the writer reads back of the list ?1: how many entries, their links,
// and their tracks in the order they were inserted.
inline constexpr std::string_view kCountEntitiesSql = "SELECT COUNT(*) FROM PlaylistEntity WHERE listId = ?1";
inline constexpr std::string_view kEntityLinksSql = "SELECT id, nextEntityId FROM PlaylistEntity WHERE listId = ?1";
inline constexpr std::string_view kListEntriesSql =
    "SELECT trackId, databaseUuid FROM PlaylistEntity WHERE listId = ?1 ORDER BY id";

}  // namespace vaskel::library
