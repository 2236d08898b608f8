/*
 * Turns a captured playlist into a text file on disk and into the record that describes that file.
 * Writing goes in a fixed order: find the temporary home, open the folder below it, create the
 * file; the first step that fails ends the call with its message. The record is built from the
 * playlist in memory, not from the file, so both calls need the same playlist.
 */
#include "spotify/import_file.hpp"

#include <unistd.h>

#include <chrono>
#include <string>

#include "common/fill.hpp"
#include "common/text.hpp"
#include "platform/private_folder.hpp"
#include "platform/user_folders.hpp"

namespace vaskel::spotify {

namespace {

// Serves both a missing temporary home and a folder that cannot be opened.
constexpr std::string_view kPrepareFailure = "Nepodarilo sa pripraviť dočasný Spotify import: {}";
constexpr std::string_view kSaveFailure = "Nepodarilo sa uložiť dočasný Spotify import: {}";

std::string import_file_text(const CapturedPlaylist& playlist) {
  std::string text;
  for (const ArtistAndTitle& track : playlist.tracks) {
    text += track.artist;
    text += " - ";
    text += track.title;
    text += "\r\n";
  }
  return text;
}

// Names differ between processes by the process id and within one process
// by the millisecond.
std::string import_file_name(std::string_view playlist_id) {
  const auto unix_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  return fill_in("spotify-{}-{}-{}.txt", playlist_id, static_cast<long>(::getpid()),
                 static_cast<long long>(unix_ms));
}

}  // namespace

Result<std::filesystem::path> write_spotify_import_file(std::string_view playlist_id,
                                                         const CapturedPlaylist& playlist) {
  const auto home = platform::user_temporary_home();
  if (!home) {
    return fail(fill_in(kPrepareFailure,
                        "no per-user folder for temporary files (XDG_RUNTIME_DIR, "
                        "XDG_CACHE_HOME and HOME are not set)"));
  }
  auto folder = platform::PrivateFolder::open(*home / kImportFolderName);
  if (!folder) return fail(fill_in(kPrepareFailure, folder.error().message));

  // Kept in a variable because the name holds the current time: made a second time for the
  // returned path, it could differ from the file created.
  const std::string name = import_file_name(playlist_id);
  if (auto written = folder->create_file(name, import_file_text(playlist)); !written) {
    return fail(fill_in(kSaveFailure, written.error().message));
  }
  return folder->path() / name;
}

matching::TrackListFile spotify_track_list_file(const std::filesystem::path& path,
                                                const CapturedPlaylist& playlist) {
  // The playlist's name goes in twice, once behind the "Spotify" label and once bare.
  return matching::TrackListFile{path_text(path),
                                 fill_in("Spotify \xE2\x80\x93 {}", playlist.playlist_name),
                                 playlist.tracks.size(), matching::TrackListSource::Spotify,
                                 playlist.playlist_name};
}

}  // namespace vaskel::spotify
