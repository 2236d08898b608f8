// The proof, before the commit, that the write changed nothing but the new
// playlist, its entries and the old top-level tail's link. The library's
// own triggers run inside the write's statements, and one that is not
// Engine DJ's (or a damaged one) could delete or rewrite other playlists,
// their entries or tracks while every check of the new playlist passes.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::playlist {

inline constexpr std::string_view kOtherDataChangedMessage =
    "The write changed more of m.db than the new playlist (a trigger in the database changed other playlists, "
    "their tracks or the track list). No changes were committed.";

// Counts and sums of every playlist, every entry and the tracks, in one
// pass over each table: cheap beside the write even on a library of a
// hundred thousand tracks.
struct OtherData {
  std::int64_t root_playlists = 0;
  std::int64_t playlists = 0;
  double playlist_ids = 0, parent_ids = 0, next_ids = 0, persisted = 0, exported = 0;
  std::int64_t entries = 0;
  double entry_ids = 0, entry_lists = 0, entry_tracks = 0, entry_next_ids = 0, memberships = 0;
  std::int64_t tracks = 0;
  double track_ids = 0;
  bool operator==(const OtherData&) const = default;
};

// The rows that are not the playlist `excluded` nor its entries (0 before
// the write: all of them); SQLite's message when they cannot be read.
Result<OtherData> read_other_data(const library::Connection& connection, std::int64_t excluded = 0);

// Inside the transaction, once the playlist `list_id` and its entries are
// written: the other rows are those read before the write, but for the old
// tail, which now links to the new playlist. kOtherDataChangedMessage
// otherwise, and "Cannot verify the rest of m.db: {}" when they
// cannot be read.
Result<void> check_other_data_untouched(const library::Connection& connection, const OtherData& before,
                                        std::int64_t list_id);

}  // namespace vaskel::playlist
