/*
 * Builds the text of a sqlite3 shell script that inspects a library, reads its catalog and writes
 * one new playlist with its entries, all as literal SQL. read_write_anchor_facts first reads the
 * ids the write depends on; write_anchor_script then passes those facts through three steps that
 * append to one Script. No statement of the script runs while it is built, so the ids of the new
 * rows are predicted. The script therefore needs a database whose playlists and entries have not
 * changed since the facts were read.
 */
#include "support/write_anchor_script.hpp"

#include <array>
#include <string_view>

#include "common/fill.hpp"
#include "library/catalog.hpp"
#include "library/integrity.hpp"
#include "library/read_only.hpp"
#include "library/single_row.hpp"

namespace vaskel::bench {

namespace fs = std::filesystem;

namespace {

// Each connection's first statement: the objects it reads are tables.
constexpr std::string_view kNonTablesSql =
    "SELECT name, CASE type WHEN 'view' THEN 'view' ELSE 'virtual table' END FROM sqlite_master "
    "WHERE (type = 'view' OR (type = 'table' AND sql LIKE 'CREATE VIRTUAL%')) "
    "AND lower(name) IN ('track', 'information', 'performancedata', 'playlist', 'playlistentity')";
constexpr std::string_view kSchemaVersionSql =
    "SELECT schemaVersionMajor, schemaVersionMinor, schemaVersionPatch FROM Information LIMIT 1";

// The inspection's playlist diagnostics, after the row counts.
constexpr std::array<std::string_view, 11> kDiagnosticsSql = {
    "SELECT COUNT(*) FROM Playlist WHERE parentListId = 0",
    "SELECT COUNT(*) FROM Playlist p WHERE NOT EXISTS (SELECT 1 FROM PlaylistEntity e WHERE e.listId = p.id) "
    "AND NOT EXISTS (SELECT 1 FROM Playlist c WHERE c.parentListId = p.id)",
    "SELECT COUNT(*) FROM PlaylistEntity e JOIN Track t ON t.originDatabaseUuid = e.databaseUuid "
    "AND t.originTrackId = e.trackId",
    "SELECT COUNT(*) FROM Playlist p LEFT JOIN Playlist parent ON parent.id = p.parentListId "
    "WHERE p.parentListId <> 0 AND parent.id IS NULL",
    "SELECT COUNT(*) FROM Playlist p LEFT JOIN Playlist next ON next.id = p.nextListId WHERE p.nextListId <> 0 "
    "AND (next.id IS NULL OR next.parentListId <> p.parentListId)",
    "SELECT COUNT(*) FROM PlaylistEntity e LEFT JOIN Playlist p ON p.id = e.listId WHERE p.id IS NULL",
    "SELECT COUNT(*) FROM PlaylistEntity e LEFT JOIN PlaylistEntity next ON next.id = e.nextEntityId "
    "WHERE e.nextEntityId <> 0 AND (next.id IS NULL OR next.listId <> e.listId)",
    "SELECT id, parentListId FROM Playlist",
    "SELECT p.id, p.title, p.parentListId, (SELECT COUNT(*) FROM PlaylistEntity e WHERE e.listId = p.id), "
    "(SELECT COUNT(*) FROM Playlist c WHERE c.parentListId = p.id), p.lastEditTime, p.isPersisted, "
    "p.isExplicitlyExported FROM Playlist p ORDER BY COALESCE(p.lastEditTime, '') DESC, p.id DESC LIMIT 20",
    "SELECT id, parentListId, nextListId FROM Playlist ORDER BY parentListId, id",
    "SELECT id, listId, nextEntityId FROM PlaylistEntity ORDER BY listId, id"};

// The definitions the writer compares with Engine DJ's own, at the
// inspection and inside the transaction.
constexpr std::string_view kDefinitionsSql =
    "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'view', 'trigger') ORDER BY rowid";

// `text` as an SQL string literal.
std::string sql_literal(std::string_view text) {
  std::string literal = "'";
  for (const char c : text) {
    literal += c;
    // A quote inside the text is doubled so that it does not end the literal: don't becomes
    // 'don''t'.
    if (c == '\'') literal += '\'';
  }
  return literal + "'";
}

// Collects statements in the order they will run. Each open makes the shell leave its current
// database, so what follows runs on a new connection until the next open.
class Script {
 public:
  void open(const fs::path& database, bool read_only) {
    text_ += fill_in(".open {}{}\n", read_only ? "--readonly " : "", sql_literal(database.string()));
    // The writing connection gets this query from add_write instead, inside its transaction.
    if (read_only) run(kNonTablesSql);
  }
  // The semicolon is added here, so callers pass statements without one.
  void run(std::string_view sql) {
    text_ += sql;
    text_ += ";\n";
  }
  // Nothing is quoted here, so text values must go through sql_literal first. A call without
  // values picks the plain overload above, which leaves braces unfilled.
  template <class... Values>
  void run(std::string_view pattern, const Values&... values) {
    run(fill_in(pattern, values...));
  }
  // The row count of `table`, after the lookup that it exists.
  void count_rows(std::string_view table, bool exists = true) {
    run("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower({})", sql_literal(table));
    // Counting a missing table is an error, which ends a script run with -bail; passing false
    // emits the lookup alone.
    if (exists) run("SELECT COUNT(*) FROM \"{}\"", table);
  }
  // Moves the text out, so it can be called only on a Script that is being given up.
  std::string text() && { return std::move(text_); }

 private:
  std::string text_;
};

// Uses three connections in turn, each with its own page cache, so pages read by one are not
// already cached in the next.
void add_inspection(Script& script, const fs::path& database) {
  // The database's record.
  script.open(database, true);
  script.run(library::kQuickCheckSql);
  script.run("PRAGMA user_version");
  script.run("PRAGMA application_id");
  script.run(kSchemaVersionSql);
  for (const std::string_view table : {"Track", "Playlist", "PlaylistEntity"}) script.count_rows(table);
  script.count_rows("Historylist", false);
  // The playlist tree and chains.
  script.open(database, true);
  for (const std::string_view table : {"Playlist", "PlaylistEntity", "Track"}) script.count_rows(table);
  for (const std::string_view sql : kDiagnosticsSql) script.run(sql);
  script.run(kDefinitionsSql);
  // The tables.
  script.open(database, true);
  script.run("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
}

void add_catalog(Script& script, const fs::path& database) {
  script.open(database, true);
  script.run("SELECT COUNT(*) FROM Track WHERE originDatabaseUuid IS NOT NULL AND originTrackId IS NOT NULL");
  script.run("SELECT uuid FROM Information LIMIT 1");
  script.run(library::kCatalogSql);
}

// One transaction holds the checks, the inserts and the read-back; a new connection then looks at
// the result. The predicted ids are written into the statements, so the inserts must receive
// exactly those ids.
void add_write(Script& script, const WriteAnchorFacts& facts) {
  const std::int64_t list = facts.playlist_id;
  script.open(facts.database, false);
  script.run("PRAGMA foreign_keys = ON");
  // Takes the write lock at once, so no other writer can change the chain between the checks and
  // the inserts.
  script.run("BEGIN IMMEDIATE");
  script.run("PRAGMA journal_mode");
  script.run(kNonTablesSql);
  script.run(kSchemaVersionSql);
  script.run(kDefinitionsSql);
  // The shell just prints this count; no later statement depends on it.
  script.run("SELECT COUNT(*) FROM Playlist WHERE parentListId = 0 AND title = {} COLLATE NOCASE",
             sql_literal(facts.playlist_name));
  // Looks each track up by its origin pair, the same pair its playlist entry stores below.
  for (const library::CatalogTrack& track : facts.tracks) {
    script.run("SELECT COALESCE(path,''),COALESCE(streamingSource,''),COALESCE(uri,''),COALESCE(isAvailable,0) "
               "FROM Track WHERE originDatabaseUuid={} AND originTrackId={}",
               sql_literal(track.database_uuid), track.origin_track_id);
  }

  // The playlist at the end of the top-level chain: its tail reserved,
  // the playlist inserted, the tail linked to it.
  script.run("SELECT COUNT(*) FROM Playlist WHERE parentListId = 0");
  script.run("SELECT id FROM Playlist WHERE parentListId = 0 AND nextListId = 0");
  script.run("SELECT COUNT(*) FROM Playlist WHERE parentListId = 0 AND nextListId < 0");
  // Negative for a tail id of 0 or more, so it is neither a chain's end marker 0 nor a positive
  // row id: tail 7 gives -8.
  const std::int64_t reservation = -1 - facts.root_tail;
  // The WHERE clause repeats the expected state, so a row that is no longer the tail stays
  // unchanged.
  script.run("UPDATE Playlist SET nextListId = {} WHERE id = {} AND parentListId = 0 AND nextListId = 0",
             reservation, facts.root_tail);
  script.run("INSERT INTO Playlist (title, parentListId, isPersisted, nextListId, lastEditTime, "
             "isExplicitlyExported) VALUES ({}, 0, 1, 0, {}, 1)",
             sql_literal(facts.playlist_name), sql_literal(facts.last_edit_time));
  // Matches the reserved value, not 0. With tail 7 and new playlist 12, row 7 goes from 0 to -8 to
  // 12.
  script.run("UPDATE Playlist SET nextListId = {} WHERE id = {} AND parentListId = 0 AND nextListId = {}", list,
             facts.root_tail, reservation);

  // Each entry, then the link to it from the one before.
  std::int64_t id = facts.first_entry_id;
  // Ids are counted, not read back. With first_entry_id 40 and three tracks, 41 is inserted and 40
  // linked to it, then 42 is inserted and 41 linked to it; 42 keeps 0 as the end. With no tracks
  // the playlist stays empty.
  for (const library::CatalogTrack& track : facts.tracks) {
    script.run("INSERT INTO PlaylistEntity (listId, trackId, databaseUuid, nextEntityId, membershipReference) "
               "VALUES ({}, {}, {}, 0, 0)",
               list, track.origin_track_id, sql_literal(track.database_uuid));
    // The first entry has no predecessor in this playlist.
    if (id > facts.first_entry_id) {
      script.run("UPDATE PlaylistEntity SET nextEntityId = {} WHERE id = {} AND listId = {} AND nextEntityId = 0",
                 id, id - 1, list);
    }
    ++id;
  }

  script.run("SELECT COUNT(*) FROM PlaylistEntity WHERE listId = {}", list);
  script.run("SELECT id, nextEntityId FROM PlaylistEntity WHERE listId = {}", list);
  // Runs before COMMIT, so it covers the new rows while they are still uncommitted.
  script.run(library::kQuickCheckSql);
  // What was written, read back.
  script.run("SELECT title FROM Playlist WHERE id = {}", list);
  // Ids rise along the new chain, so ordering by id gives the playlist order.
  script.run("SELECT trackId, databaseUuid FROM PlaylistEntity WHERE listId = {} ORDER BY id", list);
  script.run("COMMIT");

  // The reader after the commit.
  script.open(facts.database, true);
  script.run("SELECT isPersisted, isExplicitlyExported, nextListId FROM Playlist WHERE id = {} AND parentListId = 0",
             list);
  script.run("SELECT COUNT(*) FROM PlaylistEntity WHERE listId = {}", list);
  script.run(library::kQuickCheckSql);
}

// The id the next row of an AUTOINCREMENT `table` gets.
Result<std::int64_t> next_id(const library::Connection& connection, std::string_view table) {
  // AUTOINCREMENT does not reuse deleted ids, so the stored sequence can be ahead of the table:
  // seq 12 and highest id 9 give 13. The COALESCE calls turn a missing sequence row or an empty
  // table into 0, because the two-argument MAX returns NULL if either side is NULL; a new table
  // gives 1.
  return library::query_integer(
      connection, fill_in("SELECT MAX((SELECT COALESCE(MAX(seq), 0) FROM sqlite_sequence WHERE name = '{}'), "
                          "(SELECT COALESCE(MAX(id), 0) FROM {})) + 1",
                          table, table));
}

}  // namespace

Result<WriteAnchorFacts> read_write_anchor_facts(const fs::path& database, std::string name,
                                                 std::string last_edit_time,
                                                 std::vector<library::CatalogTrack> tracks) {
  auto connection = library::open_read_only(database);
  if (!connection) return std::move(connection).error();
  // The three zeros hold the places of the ids, which are filled in once all reads have succeeded.
  WriteAnchorFacts facts{database, std::move(name), std::move(last_edit_time), 0, 0, 0, std::move(tracks)};
  auto tails = library::query_integer(*connection, "SELECT COUNT(*) FROM Playlist WHERE parentListId = 0 AND nextListId = 0");
  if (!tails) return std::move(tails).error();
  // The new playlist is linked behind exactly one tail. A library without top-level playlists has
  // none and fails here too.
  if (*tails != 1) return fail(fill_in("The top-level chain has {} tails instead of one", *tails));
  auto tail = library::query_integer(*connection, "SELECT id FROM Playlist WHERE parentListId = 0 AND nextListId = 0");
  auto playlist = next_id(*connection, "Playlist");
  auto entry = next_id(*connection, "PlaylistEntity");
  // Returns the first failure in this order, before any of the values is used.
  for (const auto* read : {&tail, &playlist, &entry}) {
    if (!*read) return read->error();
  }
  facts.root_tail = *tail;
  facts.playlist_id = *playlist;
  facts.first_entry_id = *entry;
  return facts;
}

// The reading steps come first, so they see the library before the write. Once the script has
// committed, root_tail is no longer the tail and the predicted ids are taken, so another run needs
// an unchanged copy or newly read facts.
std::string write_anchor_script(const WriteAnchorFacts& facts) {
  Script script;
  add_inspection(script, facts.database);
  add_catalog(script, facts.database);
  add_write(script, facts);
  return std::move(script).text();
}

}  // namespace vaskel::bench
