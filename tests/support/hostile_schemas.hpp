// Changes to a 3.0.2 library's schema through which a write would change
// rows it does not make without any trigger of its own: a foreign key that
// acts when the write moves the last playlist's link (its parentListId and
// nextListId pair), on a table of the library's own and on Engine DJ's own
// PerformanceData rebuilt with it. The table's rows name the last playlist
// of every list; every track's performance data the last top-level one.
// Run with the test connection's foreign keys off, as SQLite's are.
#pragma once

#include <string_view>

namespace vaskel::testing {

inline constexpr std::string_view kNotesActingOnPlaylists =
    "CREATE TABLE Notes (parent INTEGER, next INTEGER, FOREIGN KEY (parent, next) REFERENCES Playlist "
    "(parentListId, nextListId) ON UPDATE SET NULL);"
    "INSERT INTO Notes SELECT parentListId, nextListId FROM Playlist WHERE nextListId = 0;";

inline constexpr std::string_view kPerformanceDataActingOnPlaylists =
    "CREATE TABLE PerformanceData_new (trackId INTEGER PRIMARY KEY, trackData BLOB, overviewWaveFormData BLOB, "
    "beatData BLOB, quickCues BLOB, loops BLOB, thirdPartySourceId INTEGER, activeOnLoadLoops INTEGER, "
    "parent INTEGER, next INTEGER, FOREIGN KEY(trackId) REFERENCES Track(id) ON DELETE CASCADE ON UPDATE CASCADE, "
    "FOREIGN KEY (parent, next) REFERENCES Playlist (parentListId, nextListId) ON UPDATE SET NULL);"
    "INSERT INTO PerformanceData_new (trackId, trackData, overviewWaveFormData, beatData, quickCues, loops, "
    "thirdPartySourceId, activeOnLoadLoops) SELECT trackId, trackData, overviewWaveFormData, beatData, quickCues, "
    "loops, thirdPartySourceId, activeOnLoadLoops FROM PerformanceData;"
    "DROP TABLE PerformanceData;"
    // Without rewriting Engine's triggers, which name the table, or parsing them meanwhile.
    "PRAGMA legacy_alter_table = ON;"
    "ALTER TABLE PerformanceData_new RENAME TO PerformanceData;"
    "PRAGMA legacy_alter_table = OFF;"
    "CREATE TRIGGER trigger_PerformanceData_after_update_Track_timestamp AFTER UPDATE OF trackData, isAnalyzed, "
    "overviewWaveFormData, beatData, quickCues, loops, activeOnLoadLoops ON PerformanceData FOR EACH ROW BEGIN "
    "UPDATE Track SET lastEditTime = strftime('%s') WHERE id = NEW.trackId; END;"
    "UPDATE PerformanceData SET (parent, next) = (SELECT parentListId, nextListId FROM Playlist WHERE nextListId = 0 "
    "AND parentListId NOT IN (SELECT id FROM Playlist));";

}  // namespace vaskel::testing
