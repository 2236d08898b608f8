// A tiny Engine DJ library made by a test: a temporary "drive" holding
// "Engine Library/Database2/m.db", in the minimal schema subset the system
// reads or in a real schema made by Engine DJ (triggers and constraints
// included), with helpers that add rows the way Engine DJ does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/sqlite_file.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::testing {

enum class EngineSchema {
  Minimal,  // only the tables and columns the system uses; no types, constraints or triggers
  V3_0_2,   // Engine DJ 4.5.0, the one schema accepted for editing
  V3_0_1,   // Engine DJ 4.3
  V2_21_2,  // Engine DJ 4.0.1
};

std::string_view schema_version_text(EngineSchema schema);

// The one warning a library of the minimal subset gets beyond its own: its
// tables are not Engine DJ's, so it is read but never edited.
inline constexpr std::string_view kMinimalSubsetWarning =
    "The table “Information” of m.db differs from Engine DJ 3.0.2's own. Editing is disabled; the library remains "
    "available for read-only browsing.";

// Column values of a new Track row; unset ones stay NULL, and an unset
// origin becomes (Information.uuid, id) as Engine DJ's own trigger makes it.
struct TrackSpec {
  std::optional<std::string> title;
  std::optional<std::string> artist;
  std::optional<std::string> album;
  std::optional<std::string> filename;
  std::optional<std::string> path;
  std::optional<std::int64_t> length;
  std::optional<std::string> streaming_source;
  std::optional<std::string> uri;
  std::optional<std::int64_t> is_available = 1;
  std::optional<std::int64_t> time_last_played;
  std::optional<std::string> origin_database_uuid;
  std::optional<std::int64_t> origin_track_id;
};

class EngineLibrary {
 public:
  explicit EngineLibrary(EngineSchema schema);

  EngineSchema schema() const { return schema_; }
  // The media root: the folder that holds "Engine Library".
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path library_folder() const { return root_ / "Engine Library"; }
  std::filesystem::path database_folder() const { return library_folder() / "Database2"; }
  std::filesystem::path main_database() const { return database_folder() / "m.db"; }
  std::filesystem::path database_file(std::string_view name) const {
    return database_folder() / name;
  }
  // The uuid of the Information row.
  const std::string& database_uuid() const { return uuid_; }

  // The fixture's own read-write connection to m.db; open until close().
  SqliteFile& db();
  // Closes the connection, leaving a quiet database file (no journal).
  void close();
  // Switches m.db to WAL journal mode and closes it, as Engine DJ leaves a
  // WAL library after a clean exit: no "-wal" or "-shm" beside it.
  void use_wal();
  // Leaves m.db as a program that had it open in WAL mode and stopped
  // without closing it does: the statements `sql` written only to a
  // non-empty "-wal" with its "-shm" beside it, the database file without
  // them. Closes the connection.
  void leave_wal_behind(std::string_view sql);

  // Returns Track.id.
  std::int64_t add_track(const TrackSpec& spec);
  // The track's (originDatabaseUuid, originTrackId).
  std::pair<std::string, std::int64_t> origin_of(std::int64_t track_id);
  void set_quick_cues(std::int64_t track_id, const std::vector<std::uint8_t>& blob);
  // Appends a playlist as the last child of `parent_id` (0: top level);
  // returns Playlist.id. On real schemas Engine DJ's insert triggers link
  // the chain; on the minimal subset the builder links it the same way.
  std::int64_t add_playlist(std::string_view title, std::int64_t parent_id = 0,
                            bool persisted = true);
  // Appends a chain of `levels` playlists as the last child of `parent_id`
  // (0: top level), each further one the only child of the one before,
  // titled "Level 1", "Level 2", ...; returns the deepest one's id. Written
  // in one statement with the triggers off: Engine DJ's own would take time
  // quadratic in the depth.
  std::int64_t add_playlist_chain(std::int64_t parent_id, std::int64_t levels);
  // Parent cycles that Engine DJ's own triggers never let in, planted with
  // them off: `playlist_id` made its own parent, or two new top-level
  // playlists ("Loop A", "Loop B") naming each other as parent.
  void make_own_parent(std::int64_t playlist_id);
  void add_parent_loop();
  // Appends entries for the given Track ids, linking nextEntityId in order
  // as Engine DJ's client code does; returns the entry ids.
  std::vector<std::int64_t> add_entries(std::int64_t playlist_id,
                                        const std::vector<std::int64_t>& track_ids);

  // Adds a playback-history database to the database folder: an
  // Information row and a Historylist table with `entries` rows. Returns
  // its path.
  std::filesystem::path add_history_database(std::string_view name = "hm.db", int entries = 0);

  // Writes a file below the media root, creating its folders.
  std::filesystem::path write_file(const std::filesystem::path& relative,
                                   std::string_view bytes);

 private:
  TempDir temp_;
  EngineSchema schema_;
  std::filesystem::path root_;
  std::string uuid_;
  std::unique_ptr<SqliteFile> db_;
};

// Makes a database file with the given schema at `path` (its folder must
// exist): what EngineLibrary does for m.db, for other database files.
void create_engine_database(const std::filesystem::path& path, EngineSchema schema);

// The name of a test instance of one schema: "Minimal" or "Real3_0_2" and
// so on.
std::string schema_test_name(const ::testing::TestParamInfo<EngineSchema>& schema);

}  // namespace vaskel::testing
