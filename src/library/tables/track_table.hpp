// The statements on Track, one row per track of the library. A statement
// that joins another table stands with the table whose rows it reads: the
// catalog's, which takes each track's hot cues from its PerformanceData row,
// stands here, and PerformanceData, read through it alone, has no file of
// its own; those that read playlist entries and look up their tracks stand
// with PlaylistEntity.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vaskel::library {

inline constexpr char kTrackTable[] = "Track";

// The one statement that reads the catalog. Ordered on the raw columns (NULL
// first, binary collation), so that the matcher meets the tracks in a
// stable order. The loader compiles it as it stands but reads its rows in
// the table's order and puts them in this one itself, which a large
// library reads in a third of the time.
inline constexpr std::string_view kCatalogSql =
    "SELECT Track.id, originDatabaseUuid, originTrackId,\n"
    "        COALESCE(artist,''), COALESCE(title,filename,''), COALESCE(filename,''), "
    "COALESCE(album,''),\n"
    "        COALESCE(path,''), PerformanceData.quickCues, COALESCE(streamingSource,''), "
    "COALESCE(uri,''), COALESCE(isAvailable,0), Track.timeLastPlayed\n"
    "        FROM Track LEFT JOIN PerformanceData ON PerformanceData.trackId=Track.id\n"
    "        WHERE originDatabaseUuid IS NOT NULL AND originTrackId IS NOT NULL\n"
    "        ORDER BY Track.artist,Track.title,Track.path,Track.originTrackId";

// The columns of the catalog statement's order, in its order.
inline constexpr std::array<const char*, 4> kCatalogOrderColumns = {"artist", "title", "path", "originTrackId"};

// The catalog statement without its order, with one column more after the
// others: which of its ordering columns are NULL, as the bits of
// detail::NullKeys (catalog_record.hpp). The loader reads the table in its
// own order by it.
std::string catalog_in_table_order_sql();

// The records the catalog statement reads.
inline constexpr std::string_view kCatalogRecordCountSql =
    "SELECT COUNT(*) FROM Track WHERE originDatabaseUuid IS NOT NULL AND originTrackId IS NOT NULL";

// The identities of the available tracks, for the playlist browser's counts.
inline constexpr std::string_view kAvailableTracksSql =
    "SELECT originTrackId, originDatabaseUuid FROM Track WHERE isAvailable = 1";

// Where the track of an origin pair (?1 the database UUID, ?2 the track id)
// keeps its audio, as the playlist writer checks it.
inline constexpr std::string_view kTrackLocationSql =
    "SELECT COALESCE(path,''),COALESCE(streamingSource,''),COALESCE(uri,''),COALESCE(isAvailable,0) "
    "FROM Track WHERE originDatabaseUuid=?1 AND originTrackId=?2";

}  // namespace vaskel::library
