/*
 * Builds the JSON arguments of playlist commands and reads a database back as text for comparison.
 * The argument builders touch no file. The dump and the check each open a Reader of their own, run
 * their queries through it and close it on return; a failure to open, prepare or step surfaces as
 * std::runtime_error.
 */
#include "support/playlist_writes.hpp"

#include <sqlite3.h>

#include <stdexcept>

namespace vaskel::testing {

namespace {

// A read-only connection, so that looking never changes what is looked at.
class Reader {
 public:
  explicit Reader(const std::filesystem::path& database) {
    // SQLite mostly returns a handle even when opening fails. It holds the message and must still
    // be closed, here, because the destructor does not run after a throwing constructor. The
    // message is copied before the close.
    if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("open " + database.string() + ": " + message);
    }
  }
  ~Reader() { sqlite3_close(db_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Column 0 of every row, as text, each followed by a line break.
  std::string lines(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db_));
    }
    std::string text;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      const unsigned char* value = sqlite3_column_text(statement, 0);
      text += value ? reinterpret_cast<const char*>(value) : "NULL";
      text += '\n';
    }
    // Finalized before the result is checked, so that a failed step does not leak the statement
    // and keep the connection from closing.
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(db_));
    return text;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

nlohmann::json track_selection(std::uint64_t line_number, std::string_view database_uuid,
                               std::int64_t origin_track_id) {
  // Each inner list is a pair that starts with a string, which makes nlohmann build an object and
  // not an array of arrays.
  return {{"lineNumber", line_number}, {"databaseUuid", database_uuid}, {"originTrackId", origin_track_id}};
}

nlohmann::json create_playlist_arguments(const std::filesystem::path& root, std::string_view playlist_name,
                                         const std::filesystem::path& list, const nlohmann::json& picks,
                                         const nlohmann::json& backup_destination) {
  return {{"root", root.string()},
          {"playlistName", playlist_name},
          {"txtPath", list.string()},
          {"backupDestination", backup_destination},
          {"selectedTracks", picks},
          {"preferences", {{"preferStems", false}, {"preferMostCuePoints", false}}},
          {"lockedTracks", picks}};
}

nlohmann::json preview_import_arguments(const std::filesystem::path& root, const std::filesystem::path& list) {
  return {{"root", root.string()},
          {"txtPath", list.string()},
          {"preferences", {{"preferStems", false}, {"preferMostCuePoints", false}}},
          {"lockedTracks", nlohmann::json::array()},
          {"onProgress", {{"__vaskelChannel", "1"}}}};
}

std::string dump_playlist_tables(const std::filesystem::path& database) {
  const Reader reader(database);
  // In SQL, joining anything with NULL gives NULL, which would blank the whole row; quote() turns
  // it into the text NULL. It also keeps the text '1' apart from the number 1. The two queries are
  // separate reads, so a write between them would show in one half alone.
  return reader.lines(
             "SELECT 'Playlist ' || quote(id) || ' ' || quote(title) || ' ' || quote(parentListId) || ' ' || "
             "quote(isPersisted) || ' ' || quote(nextListId) || ' ' || quote(lastEditTime) || ' ' || "
             "quote(isExplicitlyExported) FROM Playlist ORDER BY id") +
         reader.lines(
             "SELECT 'PlaylistEntity ' || quote(id) || ' ' || quote(listId) || ' ' || quote(trackId) || ' ' || "
             "quote(databaseUuid) || ' ' || quote(nextEntityId) || ' ' || quote(membershipReference) "
             "FROM PlaylistEntity ORDER BY id");
}

std::string quick_check(const std::filesystem::path& database) {
  // A sound database gives the single row "ok"; a damaged one may give many, of which the first is
  // kept.
  std::string rows = Reader(database).lines("PRAGMA quick_check");
  return rows.substr(0, rows.find('\n'));
}

}  // namespace vaskel::testing
