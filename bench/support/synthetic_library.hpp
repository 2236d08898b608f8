// A large Engine DJ library of the real 3.0.2 schema, made for benchmarks:
// its triggers, constraints and indexes are Engine DJ's own, which is what
// query costs depend on. The content is deterministic for a given size.
//
// Shape: `tracks` tracks with artist, title, album, file name, path and
// length (every 50th not available, every 97th from a streaming service),
// artists and titles made of words of a made-up language;
// `playlists` playlists as folders of 20 (one top-level folder, 19
// children) whose children hold the `entries` entries: the first child
// `longest_playlist` of them, the others the rest spread evenly, each
// playlist a run of distinct tracks. Chains are linked as Engine DJ links
// them; the library inspects as sound and editable.
//
// Or, on request, the shape of an electronic-music collection: few artists
// with many tracks each (about one artist per 115 tracks, 870 at 100,000),
// titles of one to four words of a vocabulary of 50 ("Original Mix",
// "Extended Mix", remixes, label compilations), every file in the one
// Music folder and named after its tags.
//
// On request every local track gets a small file at its path (below
// MEDIA-ROOT/Music), every 20th one a stem file, and every track an Engine
// DJ hot-cue blob with up to eight cues set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/result.hpp"
#include "library/catalog.hpp"

namespace vaskel::bench {

struct SyntheticLibrarySize {
  std::int64_t tracks = 100'000;
  std::int64_t playlists = 5'000;
  std::int64_t entries = 300'000;
  std::int64_t longest_playlist = 2'000;  // entries of the first playlist that holds any
  bool track_files = false;  // audio and stem files on disk
  bool hot_cues = false;     // PerformanceData.quickCues of every track
  bool few_artists = false;  // the collection's shape above
};

// Engine DJ's own 3.0.2 schema, as the tests carry it.
std::filesystem::path default_schema_dump();

// Makes `root`/Engine Library/Database2/m.db (the folders are created; an
// existing m.db is an error) from `schema_dump`, filled in one transaction.
// Returns the path of m.db.
Result<std::filesystem::path> make_synthetic_library(const std::filesystem::path& root,
                                                     const SyntheticLibrarySize& size,
                                                     const std::filesystem::path& schema_dump =
                                                         default_schema_dump());

// Adds to the library under `root` (made as above, closed) one available
// local track with the given tags and a small file at its path, as Engine
// DJ adds one. Returns its Track.id.
Result<std::int64_t> add_synthetic_track(const std::filesystem::path& root, std::string_view artist,
                                         std::string_view title);

// A library under `root` that holds only the track `artist` - `title`, made
// as above. Returns the path of its audio file.
Result<std::filesystem::path> make_one_track_library(const std::filesystem::path& root,
                                                     std::string_view artist, std::string_view title);

// The catalog of the library under `root`, read as the preview reads it,
// for benchmarks that draw their track lists from the tags.
Result<library::TrackCatalog> read_synthetic_catalog(const std::filesystem::path& root);

}  // namespace vaskel::bench
