// The captured playlist as a TXT track list, in the line form the import
// preview reads, so that a Spotify import goes on exactly like a TXT import.
// The lists go to a private per-user folder and are never deleted by us.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.hpp"
#include "matching/track_list_file.hpp"
#include "spotify/capture_loop.hpp"

namespace vaskel::spotify {

// The folder below the user's temporary home that holds the lists.
inline constexpr std::string_view kImportFolderName = "vaskel";

// Writes "spotify-{id}-{process id}-{Unix time in ms}.txt" into the folder,
// one line "artist - title" per track in order, each ended by CR LF, UTF-8
// without a byte-order mark, and answers its full path. The folder is made
// private when missing and refused when it is a link, another user's, or
// writable by others; the file must be new and a link in its place is never
// followed. Errors, with the system's or the check's description after the
// colon: "Nepodarilo sa pripraviť dočasný Spotify import: {}" (the folder),
// "Nepodarilo sa uložiť dočasný Spotify import: {}" (the file).
Result<std::filesystem::path> write_spotify_import_file(std::string_view playlist_id,
                                                         const CapturedPlaylist& playlist);

// What the page receives of a written list: "Spotify – {name}" as its file
// name (with an en dash), one line per track, the source kind "spotify".
matching::TrackListFile spotify_track_list_file(const std::filesystem::path& path,
                                                const CapturedPlaylist& playlist);

}  // namespace vaskel::spotify
