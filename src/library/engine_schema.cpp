/*
 * Holds the SQL definitions of Engine DJ's schema 3.0.2 as constant data and hands them out as two
 * read-only spans, one for tables, views and triggers, one for an index. Nothing is run or
 * compared here; each entry is a kind, a name and the full CREATE statement. The triggers matter
 * to code that writes such a database, since SQLite fires them as part of the writing statement.
 * An INSERT into Track, for example, also creates the track's PerformanceData row, so a second
 * plain INSERT with that trackId would break the primary key.
 */
#include "library/engine_schema.hpp"

#include <array>

namespace vaskel::library {

namespace {

// Adjacent literals are joined with nothing between them, so the space at a break must stand
// inside one of them. Unusual spellings such as currentPlayedIndiciator are column names and
// belong to the definition. The two insert triggers on Playlist work as a pair around UNIQUE
// (parentListId, nextListId). Say list 5 ends its chain with nextListId 0 and list 9 is inserted
// with 0 under the same parent: the BEFORE trigger parks list 5 at -(1 + 0) = -1, which frees the
// pair for the new row, and the AFTER trigger finds -1 and sets it to 9.
constexpr std::array kObjects = {
    EngineObject{"table", "Information",
     "CREATE TABLE Information ( id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT, schemaVersionMajor INTEGER, "
     "schemaVersionMinor INTEGER, schemaVersionPatch INTEGER, currentPlayedIndiciator INTEGER, "
     "lastRekordBoxLibraryImportReadCounter INTEGER)"},
    EngineObject{"table", "Pack",
     "CREATE TABLE Pack ( id INTEGER PRIMARY KEY AUTOINCREMENT, packId TEXT, changeLogDatabaseUuid TEXT, changeLogId "
     "INTEGER, lastPackTime DATETIME )"},
    EngineObject{"table", "Track",
     "CREATE TABLE Track ( id INTEGER PRIMARY KEY AUTOINCREMENT, playOrder INTEGER, length INTEGER, bpm INTEGER, "
     "year INTEGER, path TEXT, filename TEXT, bitrate INTEGER, bpmAnalyzed REAL, albumArtId INTEGER, fileBytes "
     "INTEGER, title TEXT, artist TEXT, album TEXT, genre TEXT, comment TEXT, label TEXT, composer TEXT, remixer "
     "TEXT, key INTEGER, rating INTEGER, albumArt TEXT, timeLastPlayed DATETIME, isPlayed BOOLEAN, fileType TEXT, "
     "isAnalyzed BOOLEAN, dateCreated DATETIME, dateAdded DATETIME, isAvailable BOOLEAN, "
     "isMetadataOfPackedTrackChanged BOOLEAN, isPerfomanceDataOfPackedTrackChanged BOOLEAN, playedIndicator INTEGER, "
     "isMetadataImported BOOLEAN, pdbImportKey INTEGER, streamingSource TEXT, uri TEXT, isBeatGridLocked BOOLEAN, "
     "originDatabaseUuid TEXT, originTrackId INTEGER, streamingFlags INTEGER, explicitLyrics BOOLEAN, lastEditTime "
     "DATETIME, albumArtSourceHash CHAR(40), CONSTRAINT C_originDatabaseUuid_originTrackId UNIQUE "
     "(originDatabaseUuid, originTrackId), CONSTRAINT C_path UNIQUE (path), FOREIGN KEY (albumArtId) REFERENCES "
     "AlbumArt (id) ON DELETE RESTRICT )"},
    EngineObject{"table", "PerformanceData",
     "CREATE TABLE PerformanceData ( trackId INTEGER PRIMARY KEY, trackData BLOB, overviewWaveFormData BLOB, "
     "beatData BLOB, quickCues BLOB, loops BLOB, thirdPartySourceId INTEGER, activeOnLoadLoops INTEGER, FOREIGN "
     "KEY(trackId) REFERENCES Track(id) ON DELETE CASCADE ON UPDATE CASCADE )"},
    EngineObject{"table", "Playlist",
     "CREATE TABLE Playlist ( id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, parentListId INTEGER, isPersisted "
     "BOOLEAN, nextListId INTEGER, lastEditTime DATETIME, isExplicitlyExported BOOLEAN, CONSTRAINT "
     "C_NAME_UNIQUE_FOR_PARENT UNIQUE (title, parentListId), CONSTRAINT C_NEXT_LIST_ID_UNIQUE_FOR_PARENT UNIQUE "
     "(parentListId, nextListId) )"},
    EngineObject{"table", "PlaylistEntity",
     "CREATE TABLE PlaylistEntity ( id INTEGER PRIMARY KEY AUTOINCREMENT, listId INTEGER, trackId INTEGER, "
     "databaseUuid TEXT, nextEntityId INTEGER, membershipReference INTEGER, CONSTRAINT C_NAME_UNIQUE_FOR_LIST UNIQUE "
     "(listId, databaseUuid, trackId), FOREIGN KEY (listId) REFERENCES Playlist (id) ON DELETE CASCADE )"},
    EngineObject{"table", "PreparelistEntity",
     "CREATE TABLE PreparelistEntity ( id INTEGER PRIMARY KEY AUTOINCREMENT, trackId INTEGER, trackNumber INTEGER, "
     "FOREIGN KEY (trackId) REFERENCES Track (id) ON DELETE CASCADE )"},
    EngineObject{"view", "PlaylistAllParent",
     "CREATE VIEW PlaylistAllParent AS WITH FindAllParent AS ( SELECT id, parentListId FROM Playlist UNION ALL "
     "SELECT recursiveCTE.id, Plist.parentListId FROM Playlist Plist INNER JOIN FindAllParent recursiveCTE ON "
     "recursiveCTE.parentListId = Plist.id ) SELECT * FROM FindAllParent"},
    EngineObject{"view", "PlaylistAllChildren",
     "CREATE VIEW PlaylistAllChildren AS WITH FindAllChild AS ( SELECT id, id as childListId FROM Playlist UNION ALL "
     "SELECT recursiveCTE.id, Plist.id FROM Playlist Plist INNER JOIN FindAllChild recursiveCTE ON "
     "recursiveCTE.childListId = Plist.parentListId ) SELECT * FROM FindAllChild WHERE id <> childListId"},
    EngineObject{"trigger", "trigger_after_insert_Pack_timestamp",
     "CREATE TRIGGER trigger_after_insert_Pack_timestamp AFTER INSERT ON Pack FOR EACH ROW WHEN NEW.lastPackTime IS "
     "NULL BEGIN UPDATE Pack SET lastPackTime = strftime('%s') WHERE ROWID = NEW.ROWID; END"},
    EngineObject{"trigger", "trigger_after_insert_Pack_changeLogId",
     "CREATE TRIGGER trigger_after_insert_Pack_changeLogId AFTER INSERT ON Pack FOR EACH ROW WHEN NEW.changeLogId = "
     "0 BEGIN UPDATE Pack SET changeLogId = 1 WHERE ROWID = NEW.ROWID; END"},
    EngineObject{"trigger", "trigger_after_insert_Track_check_id",
     "CREATE TRIGGER trigger_after_insert_Track_check_id AFTER INSERT ON Track WHEN NEW.id <= (SELECT seq FROM "
     "sqlite_sequence WHERE name = 'Track') BEGIN SELECT RAISE(ABORT, 'Recycling deleted track id''s are not "
     "allowed'); END"},
    EngineObject{"trigger", "trigger_after_update_Track_check_Id",
     "CREATE TRIGGER trigger_after_update_Track_check_Id BEFORE UPDATE ON Track WHEN NEW.id <> OLD.id BEGIN SELECT "
     "RAISE(ABORT, 'Changing track id''s are not allowed'); END"},
    EngineObject{"trigger", "trigger_after_insert_Track_fix_origin",
     "CREATE TRIGGER trigger_after_insert_Track_fix_origin AFTER INSERT ON Track WHEN IFNULL(NEW.originTrackId, 0) = "
     "0 OR IFNULL(NEW.originDatabaseUuid, '') = '' BEGIN UPDATE Track SET originTrackId = NEW.id, originDatabaseUuid "
     "= (SELECT uuid FROM Information) WHERE track.id = NEW.id; END"},
    EngineObject{"trigger", "trigger_after_update_Track_fix_origin",
     "CREATE TRIGGER trigger_after_update_Track_fix_origin AFTER UPDATE ON Track WHEN IFNULL(NEW.originTrackId, 0) = "
     "0 OR IFNULL(NEW.originDatabaseUuid, '') = '' BEGIN UPDATE Track SET originTrackId = NEW.id, originDatabaseUuid "
     "= (SELECT uuid FROM Information) WHERE track.id = NEW.id; END"},
    EngineObject{"trigger", "trigger_after_update_only_Track_timestamp",
     "CREATE TRIGGER trigger_after_update_only_Track_timestamp AFTER UPDATE OF length, bpm, year, filename, bitrate, "
     "bpmAnalyzed, albumArtId, title, artist, album, genre, comment, label, composer, remixer, key, rating, "
     "albumArt, fileType, isAnalyzed, isBeatgridLocked, explicitLyrics ON Track FOR EACH ROW BEGIN UPDATE Track SET "
     "lastEditTime = strftime('%s') WHERE ROWID=NEW.ROWID; END"},
    EngineObject{"trigger", "trigger_after_insert_Track_insert_performance_data",
     "CREATE TRIGGER trigger_after_insert_Track_insert_performance_data AFTER INSERT ON Track BEGIN INSERT INTO "
     "PerformanceData(trackId) VALUES(NEW.id); END"},
    EngineObject{"trigger", "trigger_PerformanceData_after_update_Track_timestamp",
     "CREATE TRIGGER trigger_PerformanceData_after_update_Track_timestamp AFTER UPDATE OF trackData, isAnalyzed, "
     "overviewWaveFormData, beatData, quickCues, loops, activeOnLoadLoops ON PerformanceData FOR EACH ROW BEGIN "
     "UPDATE Track SET lastEditTime = strftime('%s') WHERE id = NEW.trackId; END"},
    EngineObject{"trigger", "trigger_before_insert_List",
     "CREATE TRIGGER trigger_before_insert_List BEFORE INSERT ON Playlist FOR EACH ROW BEGIN UPDATE Playlist SET "
     "nextListId = -(1 + nextListId) WHERE nextListId = NEW.nextListId AND parentListId = NEW.parentListId; END"},
    EngineObject{"trigger", "trigger_after_insert_List",
     "CREATE TRIGGER trigger_after_insert_List AFTER INSERT ON Playlist FOR EACH ROW BEGIN UPDATE Playlist SET "
     "nextListId = NEW.id WHERE nextListId = -(1 + NEW.nextListId) AND parentListId = NEW.parentListId; END"},
    EngineObject{"trigger", "trigger_after_delete_List",
     "CREATE TRIGGER trigger_after_delete_List AFTER DELETE ON Playlist FOR EACH ROW BEGIN UPDATE Playlist SET "
     "nextListId = OLD.nextListId WHERE nextListId = OLD.id; DELETE FROM Playlist WHERE parentListId = OLD.id; END"},
    EngineObject{"trigger", "trigger_after_update_isPersistParent",
     "CREATE TRIGGER trigger_after_update_isPersistParent AFTER UPDATE ON Playlist WHEN (old.isPersisted = 0 AND "
     "new.isPersisted = 1) OR (old.parentListId != new.parentListId AND new.isPersisted = 1) BEGIN UPDATE Playlist "
     "SET isPersisted = 1 WHERE id IN (SELECT parentListId FROM PlaylistAllParent WHERE id=new.id); END"},
    EngineObject{"trigger", "trigger_after_update_isPersistChild",
     "CREATE TRIGGER trigger_after_update_isPersistChild AFTER UPDATE ON Playlist WHEN old.isPersisted = 1 AND "
     "new.isPersisted = 0 BEGIN UPDATE Playlist SET isPersisted = 0 WHERE id IN (SELECT childListId FROM "
     "PlaylistAllChildren WHERE id=new.id); END"},
    EngineObject{"trigger", "trigger_after_insert_isPersist",
     "CREATE TRIGGER trigger_after_insert_isPersist AFTER INSERT ON Playlist WHEN new.isPersisted = 1 BEGIN UPDATE "
     "Playlist SET isPersisted = 1 WHERE id IN (SELECT parentListId FROM PlaylistAllParent WHERE id=new.id); END"},
    EngineObject{"trigger", "trigger_before_delete_PlaylistEntity",
     "CREATE TRIGGER trigger_before_delete_PlaylistEntity BEFORE DELETE ON PlaylistEntity WHEN OLD.trackId > 0 BEGIN "
     "UPDATE PlaylistEntity SET nextEntityId = OLD.nextEntityId WHERE nextEntityId = OLD.id AND listId = OLD.listId; "
     "END"},
};

// Matches the lookup in trigger_before_delete_PlaylistEntity, which searches by nextEntityId and
// listId. In a chain 4, 7, 9, deleting entity 7 makes that trigger point entity 4 at 9 before the
// row goes. The index is not UNIQUE, so it does not stop two entities of a list from naming the
// same successor. The indexes SQLite makes by itself for UNIQUE constraints have no CREATE
// statement of their own and follow from the table definitions above.
constexpr std::array kIndexesOfTheWrittenTables = {
    EngineObject{"index", "index_PlaylistEntity_nextEntityId_listId",
     "CREATE INDEX index_PlaylistEntity_nextEntityId_listId ON PlaylistEntity(nextEntityId, listId)"},
};

}  // namespace

// The span points into a constant with static lifetime, so it stays valid for the whole run and
// the caller owns nothing. The entries are grouped as tables, then views, then triggers, and none
// is an index. Among them, trigger_after_delete_List has to run after the row is gone: in a chain
// 5, 9, 0, deleting list 9 gives list 5 the nextListId 0, and while row 9 still held that value
// under the same parent, the UNIQUE constraint would refuse it. The same trigger then deletes the
// lists whose parent was list 9.
std::span<const EngineObject> engine_3_0_2_objects() { return kObjects; }

// Kept apart from engine_3_0_2_objects(), so code that needs the complete set has to read both
// spans. The array takes its size from its entries, so one more index needs only another
// EngineObject above, and the span grows with it. This span too stays valid for the whole run.
std::span<const EngineObject> engine_3_0_2_indexes_of_written_tables() { return kIndexesOfTheWrittenTables; }

}  // namespace vaskel::library
