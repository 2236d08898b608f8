/*
 * Builds a library whose tracks each have a plan entry, then carries out the playlist write in
 * stages that a test can step between. The path to m.db is identified first, that identity is used
 * to hold its location, the editing connection opens, the callback runs, and the plan is written.
 * The first stage that fails returns its error, so the callback runs only on an open connection.
 */
#include "playlist/planned_write.hpp"

#include <string>

#include "platform/file_system.hpp"
#include "platform/wall_clock.hpp"
#include "playlist/editing_connection.hpp"
#include "playlist/write_location.hpp"
#include "playlist/writer_bench.hpp"
#include "support/kept_track.hpp"

namespace vaskel::testing {

namespace fs = std::filesystem;

PlannedLibrary::PlannedLibrary(int tracks) {
  library.add_playlist("Warm Up");
  library.add_playlist("Peak");
  for (int i = 0; i < tracks; ++i) {
    // With i = 0 the file is track-0.mp3, its row's path ../Music/track-0.mp3 and its title "Track
    // 0".
    const std::string file = "track-" + std::to_string(i) + ".mp3";
    library.write_file(fs::path("Music") / file, "ID3 not really audio, but a file");
    const std::string title = "Track " + std::to_string(i);
    const std::string path = "../Music/" + file;
    const std::int64_t id = library.add_track({.title = title, .path = path});
    // The plan names a track by its origin pair, so both halves are read back from the row just
    // added.
    const auto [uuid, origin_track_id] = library.origin_of(id);
    library::CatalogTrack track;
    track.database_uuid = uuid;
    track.origin_track_id = origin_track_id;
    track.title = title;
    track.path = path;
    entries.push_back({kept_track(track), {}});
  }
  library.close();
}

Result<playlist::WrittenPlaylist> write_planned(const fs::path& root,
                                                const std::vector<playlist::PlannedEntry>& entries,
                                                const std::function<void()>& opened, EditingOpen open) {
  const fs::path database = root / "Engine Library" / "Database2" / "m.db";
  auto inspected = playlist::InspectedDatabaseFile::identify(database, library::identify_file(database));
  if (!inspected) return std::move(inspected).error();
  auto location = playlist::WriteLocation::open(database, *inspected);
  if (!location) return std::move(location).error();
  auto editing = playlist::open_database_for_editing(open == EditingOpen::ByPath ? library::OpenedAs(database)
                                                                                 : location->held_name());
  if (!editing) return std::move(editing).error();
  // An empty std::function throws when called, and the default argument is empty.
  if (opened) opened();
  platform::SystemFileSystem files;
  platform::FixedWallClock clock{kWriteTime};
  // The connection is moved into the write, while the location, file system and clock stay alive
  // here until it returns.
  return playlist::write_planned_playlist(std::move(editing).value(),
                                          {database, *inspected, *location, root, "Friday", entries, std::nullopt},
                                          {{files, clock, "1.5.4"}});
}

}  // namespace vaskel::testing
