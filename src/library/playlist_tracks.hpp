// The track table of the selected playlist: its entries whose track is in
// the library and available, in the order of the playlist's entry chain.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "library/read_only.hpp"

namespace vaskel::library {

// One listed entry with its track's display fields as stored.
struct PlaylistTrack {
  std::int64_t entity_id = 0;
  std::string database_uuid;        // the entry's, equal to the track's origin
  std::int64_t origin_track_id = 0;  // the entry's trackId
  std::optional<std::string> artist;
  std::optional<std::string> title;
  std::optional<std::string> album;
  std::optional<std::string> path;   // Track.path as stored, not resolved
  std::optional<std::int64_t> length;
  bool resolved = false;             // the entry's track was found: true for every listed one
  bool operator==(const PlaylistTrack&) const = default;
};

// The track as a compact JSON object, its fields in declaration order,
// written straight to `out`: the rows of a long playlist are written
// without a JSON value of them.
void append_json(std::string& out, const PlaylistTrack& track);

// A run of the listed entries: at most `limit` of them, from the one at
// `offset` (counted from 0 in the list's order) on.
struct TrackRange {
  std::uint64_t offset = 0;
  std::uint64_t limit = 0;
};

// One range of a playlist's listed entries, and how many it lists in all.
struct PlaylistTrackRange {
  std::uint64_t total = 0;
  std::vector<PlaylistTrack> tracks;
  bool operator==(const PlaylistTrackRange&) const = default;
};

// {"total":…,"tracks":[…]}, each track as above.
void append_json(std::string& out, const PlaylistTrackRange& range);

// The listed entries of playlist `playlist_id` of the library under `root`.
// Visibility plays no part: a hidden playlist is read like any other.
//
// The chain order runs over all the playlist's entries and the listed ones
// are taken in that order: an entry whose track is missing keeps the order
// of the others around it.
//
// Fails with the messages of locate_library_database and open_read_only,
// unchanged; "Cannot resolve the selected playlist: {}" when the existence
// check cannot run; "The selected playlist no longer exists." when no
// Playlist row has the id; "Cannot read playlist tracks: {}" when the track
// query cannot run or a row holds a value of the wrong kind. No partial
// list is returned; the connection is closed before it returns.
Result<std::vector<PlaylistTrack>> load_playlist_tracks(
    const std::filesystem::path& root, std::int64_t playlist_id,
    const BusyBudget& budget = BusyBudget());

// The same list's entries in `range`, with its length: the order comes from
// every entry's link and found flag, and only the entries in the range are
// read whole, so that a view of a long playlist costs what it shows. Both
// reads see one state of the library. The same messages; a value of the
// wrong kind fails the call only where it is read: in a link, a found flag
// or a row in the range.
Result<PlaylistTrackRange> load_playlist_tracks(
    const std::filesystem::path& root, std::int64_t playlist_id, TrackRange range,
    const BusyBudget& budget = BusyBudget());

}  // namespace vaskel::library
