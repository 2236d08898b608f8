/*
 * Builds a throwaway Engine DJ library in a temporary folder and plants rows in it through one
 * shared SQLite connection, which db() opens on demand and close() drops. On the real schemas
 * triggers do part of the work of an insert; on the minimal one the helpers do it with extra
 * statements. Playlists and their entries are linked lists in which a next id of 0 marks the last
 * row, so appending means finding that row and pointing it at the new one. Tracks must be added
 * before entries, which copy the origin pair stored with the track.
 */
#include "support/engine_library.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/fixture_files.hpp"

namespace vaskel::testing {

namespace fs = std::filesystem;

namespace {

// Typeless columns keep every value's storage class, so tests can plant the
// odd values that damaged libraries hold.
constexpr std::string_view kMinimalSchema = R"sql(
CREATE TABLE Information (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid, schemaVersionMajor,
  schemaVersionMinor, schemaVersionPatch);
CREATE TABLE Track (id INTEGER PRIMARY KEY AUTOINCREMENT, originDatabaseUuid, originTrackId,
  artist, title, album, filename, path, length, streamingSource, uri, isAvailable, timeLastPlayed);
CREATE TABLE PerformanceData (trackId INTEGER PRIMARY KEY, quickCues);
CREATE TABLE Playlist (id INTEGER PRIMARY KEY AUTOINCREMENT, title, parentListId, nextListId,
  lastEditTime, isPersisted, isExplicitlyExported);
CREATE TABLE PlaylistEntity (id INTEGER PRIMARY KEY AUTOINCREMENT, listId, trackId,
  databaseUuid, nextEntityId, membershipReference);
INSERT INTO Information (uuid, schemaVersionMajor, schemaVersionMinor, schemaVersionPatch)
  VALUES ('5c1b2a3e-7d4f-4e8a-9b6c-0d1e2f3a4b5c', 3, 0, 2);
)sql";

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An unset value is bound as NULL, while an empty string stays an empty string; tests can plant
// either.
SqlValue optional_value(const std::optional<std::string>& v) {
  return v ? SqlValue(*v) : SqlValue(nullptr);
}
SqlValue optional_value(const std::optional<std::int64_t>& v) {
  return v ? SqlValue(*v) : SqlValue(nullptr);
}

}  // namespace

std::string_view schema_version_text(EngineSchema schema) {
  switch (schema) {
    case EngineSchema::Minimal: return "3.0.2";
    case EngineSchema::V3_0_2: return "3.0.2";
    case EngineSchema::V3_0_1: return "3.0.1";
    case EngineSchema::V2_21_2: return "2.21.2";
  }
  return "";
}

void create_engine_database(const fs::path& path, EngineSchema schema) {
  // This connection is local to the function and separate from the one that EngineLibrary keeps.
  SqliteFile db(path);
  if (schema == EngineSchema::Minimal) {
    db.exec(kMinimalSchema);
    return;
  }
  db.exec(read_whole(engine_schema_dump(schema_version_text(schema))));
}

// temp_ is declared before root_, so its path is ready here. db_ is declared last and therefore
// destroyed first, before the temporary folder's object.
EngineLibrary::EngineLibrary(EngineSchema schema)
    : schema_(schema), root_(temp_.path() / "drive") {
  fs::create_directories(database_folder());
  create_engine_database(main_database(), schema);
  // Reading the uuid opens the shared connection, which then stays open until close().
  uuid_ = db().text("SELECT uuid FROM Information LIMIT 1").value();
}

SqliteFile& EngineLibrary::db() {
  if (!db_) db_ = std::make_unique<SqliteFile>(main_database());
  return *db_;
}

void EngineLibrary::close() { db_.reset(); }

void EngineLibrary::use_wal() {
  if (db().text("PRAGMA journal_mode=WAL") != "wal") throw std::runtime_error("cannot switch to WAL");
  close();
}

void EngineLibrary::leave_wal_behind(std::string_view sql) {
  if (db().text("PRAGMA journal_mode=WAL") != "wal") throw std::runtime_error("cannot switch to WAL");
  // Automatic checkpoints would move pages from the "-wal" into m.db once it had grown enough, and
  // the statements must stay out of m.db.
  db().exec("PRAGMA wal_autocheckpoint=0");
  db().exec(sql);
  // The files as they are while the connection is open; closing it
  // checkpoints and removes the side files, so they are put back after.
  TempDir held;
  const std::vector<std::string> names = {"m.db", "m.db-wal", "m.db-shm"};
  for (const std::string& name : names) fs::copy_file(database_file(name), held.path() / name);
  close();
  for (const std::string& name : names) {
    // m.db still exists after closing, now with the checkpointed changes, so the copy has to
    // overwrite it.
    fs::copy_file(held.path() / name, database_file(name), fs::copy_options::overwrite_existing);
  }
}

std::int64_t EngineLibrary::add_track(const TrackSpec& spec) {
  // The values are bound by position and must keep the order of the column list.
  const std::int64_t id = db().run(
      "INSERT INTO Track (originDatabaseUuid, originTrackId, artist, title, album, filename, "
      "path, length, streamingSource, uri, isAvailable, timeLastPlayed) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {optional_value(spec.origin_database_uuid), optional_value(spec.origin_track_id),
       optional_value(spec.artist), optional_value(spec.title), optional_value(spec.album),
       optional_value(spec.filename), optional_value(spec.path), optional_value(spec.length),
       optional_value(spec.streaming_source), optional_value(spec.uri),
       optional_value(spec.is_available), optional_value(spec.time_last_played)});
  // If either half of the origin is missing, both are replaced: an origin_track_id of 7 without a
  // uuid ends up as (Information.uuid, id), not as 7. Zero and the empty string count as missing
  // too.
  if (schema_ == EngineSchema::Minimal) {
    // What Engine DJ's insert trigger does on the real schemas.
    db().run(
        "UPDATE Track SET originTrackId = id, originDatabaseUuid = (SELECT uuid FROM Information) "
        "WHERE id = ? AND (IFNULL(originTrackId, 0) = 0 OR IFNULL(originDatabaseUuid, '') = '')",
        {id});
  }
  return id;
}

std::pair<std::string, std::int64_t> EngineLibrary::origin_of(std::int64_t track_id) {
  return {db().text("SELECT originDatabaseUuid FROM Track WHERE id = ?", {track_id}).value(),
          db().integer("SELECT originTrackId FROM Track WHERE id = ?", {track_id}).value()};
}

void EngineLibrary::set_quick_cues(std::int64_t track_id, const std::vector<std::uint8_t>& blob) {
  // An UPDATE relies on that row being there. In the minimal schema trackId is the primary key, so
  // the INSERT OR REPLACE below also lets a second call for a track replace the first blob.
  if (schema_ == EngineSchema::V3_0_2 || schema_ == EngineSchema::V3_0_1) {
    // Engine DJ 3.x schemas make the PerformanceData row with the track.
    db().run("UPDATE PerformanceData SET quickCues = ? WHERE trackId = ?", {Blob{blob}, track_id});
  } else {
    db().run("INSERT OR REPLACE INTO PerformanceData (trackId, quickCues) VALUES (?, ?)",
             {track_id, Blob{blob}});
  }
}

std::int64_t EngineLibrary::add_playlist(std::string_view title, std::int64_t parent_id,
                                         bool persisted) {
  // The tail is looked up before the insert, because the new row also has nextListId 0 and would
  // match afterwards.
  const auto tail = db().integer(
      "SELECT id FROM Playlist WHERE parentListId = ? AND nextListId = 0", {parent_id});
  const std::int64_t id = db().run(
      "INSERT INTO Playlist (title, parentListId, isPersisted, nextListId, lastEditTime, "
      "isExplicitlyExported) VALUES (?, ?, ?, 0, '2024-05-01 12:00:00', 1)",
      {sql_text(title), parent_id, std::int64_t{persisted ? 1 : 0}});
  // With children 4 and 5 and a new playlist 6, row 5 changes from 0 to 6. The first child of a
  // parent has no predecessor to update.
  if (schema_ == EngineSchema::Minimal && tail) {
    db().run("UPDATE Playlist SET nextListId = ? WHERE id = ?", {id, *tail});
  }
  return id;
}

std::int64_t EngineLibrary::add_playlist_chain(std::int64_t parent_id, std::int64_t levels) {
  SqliteFile& file = db();
  // The ids are chosen here rather than by SQLite, so that the statement below can compute each
  // level's parent from its number. An empty table starts at 1.
  const std::int64_t first = file.integer("SELECT COALESCE(MAX(id), 0) + 1 FROM Playlist").value();
  const auto tail = file.integer("SELECT id FROM Playlist WHERE parentListId = ? AND nextListId = 0", {parent_id});
  file.set_triggers_enabled(false);
  // The old last child first gives up its end of the list, which no two
  // playlists of one parent may share.
  if (tail) file.run("UPDATE Playlist SET nextListId = ? WHERE id = ?", {first, *tail});
  // With first 10, parent 3 and 3 levels this adds ids 10, 11 and 12 with parents 3, 10 and 11,
  // and 12 is returned. Each row is an only child below the first, so nextListId is 0 throughout.
  // The recursion starts with one row unconditionally, so levels must be at least 1.
  file.run(
      "WITH RECURSIVE level(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM level WHERE n + 1 < ?3) "
      "INSERT INTO Playlist (id, title, parentListId, isPersisted, nextListId, lastEditTime, isExplicitlyExported) "
      "SELECT ?1 + n, 'Level ' || (n + 1), CASE n WHEN 0 THEN ?2 ELSE ?1 + n - 1 END, 1, 0, "
      "'2024-05-01 12:00:00', 1 FROM level",
      {first, parent_id, levels});
  file.set_triggers_enabled(true);
  return first + levels - 1;
}

void EngineLibrary::make_own_parent(std::int64_t playlist_id) {
  db().set_triggers_enabled(false);
  // Only the parent changes; the row keeps its title and its nextListId.
  db().run("UPDATE Playlist SET parentListId = id WHERE id = ?", {playlist_id});
  db().set_triggers_enabled(true);
}

void EngineLibrary::add_parent_loop() {
  db().set_triggers_enabled(false);
  // The ids are fixed so that each row can name the other in a single insert. They must still be
  // free, which allows one call per library.
  db().exec("INSERT INTO Playlist (id, title, parentListId, isPersisted, nextListId, isExplicitlyExported) "
            "VALUES (900, 'Loop A', 901, 1, 0, 1), (901, 'Loop B', 900, 1, 0, 1)");
  db().set_triggers_enabled(true);
}

std::vector<std::int64_t> EngineLibrary::add_entries(std::int64_t playlist_id,
                                                     const std::vector<std::int64_t>& track_ids) {
  // A playlist without entries has no tail, and its first new entry is then linked from nothing.
  std::optional<std::int64_t> previous = db().integer(
      "SELECT id FROM PlaylistEntity WHERE listId = ? AND nextEntityId = 0", {playlist_id});
  std::vector<std::int64_t> ids;
  for (const std::int64_t track_id : track_ids) {
    // An entry stores the track's origin pair, not Track.id: a track with id 5 and origin ("x",
    // 12) is entered as trackId 12 with databaseUuid "x".
    const auto [uuid, origin_id] = origin_of(track_id);
    const std::int64_t id = db().run(
        "INSERT INTO PlaylistEntity (listId, trackId, databaseUuid, nextEntityId, "
        "membershipReference) VALUES (?, ?, ?, 0, 0)",
        {playlist_id, origin_id, uuid});
    // The link is set after the insert because the new id is not known earlier. Each entry goes in
    // as the tail with 0, and the next round points it onwards.
    if (previous) db().run("UPDATE PlaylistEntity SET nextEntityId = ? WHERE id = ?", {id, *previous});
    previous = id;
    ids.push_back(id);
  }
  return ids;
}

fs::path EngineLibrary::add_history_database(std::string_view name, int entries) {
  const fs::path path = database_file(name);
  // The name must not belong to an existing history database, since the CREATE TABLE statements
  // fail on tables that are already there.
  SqliteFile history(path);
  history.exec(R"sql(
CREATE TABLE Information (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT, schemaVersionMajor INTEGER,
  schemaVersionMinor INTEGER, schemaVersionPatch INTEGER);
CREATE TABLE Historylist (id INTEGER PRIMARY KEY AUTOINCREMENT, sessionId INTEGER, trackId INTEGER,
  startTime INTEGER);
INSERT INTO Information (uuid, schemaVersionMajor, schemaVersionMinor, schemaVersionPatch)
  VALUES ('9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f', 3, 0, 2);
)sql");
  // Three entries get track ids 1 to 3 and start times one second apart, all in session 1. The ids
  // are plain numbers, not looked up in m.db.
  for (int i = 0; i < entries; ++i) {
    history.run("INSERT INTO Historylist (sessionId, trackId, startTime) VALUES (1, ?, ?)",
                {std::int64_t{i + 1}, std::int64_t{1700000000 + i}});
  }
  return path;
}

fs::path EngineLibrary::write_file(const fs::path& relative, std::string_view bytes) {
  // The path has to be relative: joining an absolute one would discard root_.
  const fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path;
}

// GoogleTest allows only letters, digits and underscores in these names, so the dots of the
// version become underscores. The names must also differ, which schema_version_text could not
// offer: it gives "3.0.2" for two of the schemas.
std::string schema_test_name(const ::testing::TestParamInfo<EngineSchema>& schema) {
  switch (schema.param) {
    case EngineSchema::Minimal: return "Minimal";
    case EngineSchema::V3_0_2: return "Real3_0_2";
    case EngineSchema::V3_0_1: return "Real3_0_1";
    case EngineSchema::V2_21_2: return "Real2_21_2";
  }
  return "Unknown";
}

}  // namespace vaskel::testing
