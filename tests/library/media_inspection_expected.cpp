/*
 * Builds by hand the answer that inspecting a small test library should give, and runs the real
 * inspection to compare it with. fill_sound() puts known rows in the library, sound_diagnostics()
 * states the figures they lead to, and sound_library() joins both with the file records. The order
 * matters: rows go in first, then the library is closed, and then record() reads sizes from disk,
 * so a file that changes length afterwards needs its size read again.
 */
#include "library/media_inspection_expected.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "support/folder_files.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::TestHost;

PlaylistSummary summary(std::int64_t id, std::string title, std::int64_t parent, std::int64_t entries,
                        std::int64_t children) {
  return {.id = id,
          .title = std::move(title),
          .parent_list_id = parent,
          .entry_count = entries,
          .child_count = children,
          .last_edit_time = text(kEditedAt),
          .is_persisted = true,
          .is_explicitly_exported = true};
}

std::string text(std::string_view view) { return std::string(view); }

DatabaseInfo record(const fs::path& path, std::string integrity, std::optional<std::string> schema,
                    std::optional<std::int64_t> tracks, std::optional<std::int64_t> playlists,
                    std::optional<std::int64_t> entries, std::optional<std::int64_t> history,
                    std::optional<std::int64_t> versions) {
  const std::string name = path.filename().string();
  // `versions` fills both user_version and application_id; nullopt expects neither number.
  // fs::file_size() throws if the file is missing, so the file has to exist by now.
  return {.name = name,
          .path = path.string(),
          .role = text(database_role(name)),
          .size = fs::file_size(path),
          .integrity = std::move(integrity),
          .user_version = versions,
          .application_id = versions,
          .schema_version = std::move(schema),
          .track_count = tracks,
          .playlist_count = playlists,
          .playlist_entry_count = entries,
          .history_count = history};
}

MediaInspection inspection_of(const EngineLibrary& library) {
  // Starts from the good outcome, m.db present and integrity "ok"; a case that expects otherwise
  // overwrites these fields.
  return {.root = library.root().string(),
          .library_path = library.library_folder().string(),
          .database_directory = library.database_folder().string(),
          .database_path = library.main_database().string(),
          .main_database_present = true,
          .integrity = "ok"};
}

void with_main(MediaInspection& inspection, const DatabaseInfo& main) {
  // main.integrity is not copied: the top-level integrity also depends on the other databases, so
  // each case that needs another value sets it.
  inspection.database_size = main.size;
  inspection.user_version = main.user_version;
  inspection.application_id = main.application_id;
  inspection.schema_version = main.schema_version;
  inspection.track_count = main.track_count;
  inspection.playlist_count = main.playlist_count;
  inspection.playlist_entry_count = main.playlist_entry_count;
}

SoundContent fill_sound(EngineLibrary& library) {
  SoundContent content;
  const auto one = library.add_track({.title = "One", .artist = "X", .path = "Music/1.mp3"});
  const auto two = library.add_track({.title = "Two", .artist = "Y", .path = "Music/2.mp3"});
  const auto three = library.add_track({.title = "Three", .path = "Music/3.mp3"});
  content.a = library.add_playlist("A");
  content.b = library.add_playlist("B");
  // A has to exist before C, which takes A's id as its parent.
  content.c = library.add_playlist("C", content.a);
  content.entries_of_a = library.add_entries(content.a, {one, two});
  content.entries_of_c = library.add_entries(content.c, {three});
  return content;
}

PlaylistDiagnostics sound_diagnostics(const SoundContent& c) {
  // The roots are A and B, the empty one is B, and the links are A's 2 entries plus C's 1. The
  // playlists share one edit time and are expected last added first.
  return {.root_playlist_count = 2,
          .empty_playlist_count = 1,
          .linked_track_entry_count = 3,
          .recent_playlists = {summary(c.c, "C", c.a, 1, 0), summary(c.b, "B", 0, 0, 0),
                               summary(c.a, "A", 0, 2, 1)}};
}

// One case: builds its library (closed afterwards) and says what the

MediaInspection sound_library(EngineLibrary& library, std::string schema_version,
                              std::uint64_t tables) {
  const SoundContent content = fill_sound(library);
  const fs::path history = library.add_history_database("hm.db", 2);
  library.close();
  MediaInspection expected = inspection_of(library);
  // hm.db sorts before m.db, so index 1 is the main record, here and in the cases that adjust it.
  expected.databases = {record(history, "ok", "3.0.2", std::nullopt, std::nullopt, std::nullopt, 2),
                        record(library.main_database(), "ok", schema_version, 3, 3, 3, std::nullopt)};
  with_main(expected, expected.databases[1]);
  expected.table_count = tables;
  expected.playlist_diagnostics = sound_diagnostics(content);
  return expected;
}

testing::RecordedAnswer inspect_through_the_command(const fs::path& media) {
  const auto before = testing::snapshot_folder(media);
  TestHost host;
  auto answer = host.invoke("inspect_engine_media", {{"root", media.string()}});
  // EXPECT lets the answer still be returned and compared; ASSERT cannot be used in a function
  // that returns a value.
  EXPECT_EQ(testing::snapshot_folder(media), before) << "the inspection changed the media";
  return answer;
}

}  // namespace vaskel::library
