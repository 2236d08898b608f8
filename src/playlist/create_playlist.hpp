// The system's one editing operation: a reviewed track list becomes a new
// top-level playlist of the library. Trusts nothing the page saw: the
// library is inspected again, the preview re-run and the picks checked
// against it before anything is written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "matching/preferences.hpp"
#include "playlist/creation_report.hpp"
#include "playlist/writer_environment.hpp"

namespace vaskel::playlist {

// The command's arguments, as the page sends them.
struct CreatePlaylistRequest {
  std::string root;  // the media root the user chose
  std::string playlist_name;  // as typed
  std::string txt_path;
  std::optional<std::string> backup_destination;  // folder for a backup folder first; none: no backup
  std::vector<matching::TrackSelection> selected_tracks;  // the user's picks on ambiguous lines
  matching::MatchPreferences preferences;
  std::vector<matching::TrackSelection> locked_tracks;  // for the preview re-run
};

// Runs on the calling thread and answers once every connection it opened
// is closed, all of them waiting out of the environment's one busy budget.
// Stops at the first failure with one message: a schema other than "3.0.2"
// ("Playlist editing is enabled only for the tested Engine schema 3.0.2.
// This media reports {}."), or in its place, when the inspection found a
// program at work on the library, the warnings that say so ("... Close
// Engine DJ ..."); a library the inspection does not let edit (its
// warnings, or "The library did not pass the editing safety checks."),
// "The m.db file changed after the library was checked (...). No changes
// were committed." when the path names another file after the inspection
// than before it, the preview's and the plan's messages, "The Engine
// library disappeared before editing.", "The database became active after
// backup. Close Engine DJ and try again.", the name rule's, the editing
// connection's and the protected write's. Nothing is written before the
// protected write, and it writes only into the file inspected; after its
// commit only reads follow.
Result<CreatePlaylistResult> create_playlist_from_txt(const WriterEnvironment& environment,
                                                      const CreatePlaylistRequest& request);

}  // namespace vaskel::playlist
