#include "playlist/creation_report.hpp"

namespace vaskel::playlist {

void to_json(OrderedJson& json, const CreatePlaylistResult& result) {
  json = OrderedJson{{"playlistId", result.playlist_id},
                     {"playlistName", result.playlist_name},
                     {"requestedCount", result.requested_count},
                     {"addedCount", result.added_count},
                     {"notAddedCount", result.not_added_count},
                     {"duplicateCount", result.duplicate_count},
                     {"added", result.added},
                     {"notAdded", result.not_added},
                     {"duplicates", result.duplicates},
                     {"backup", optional_json(result.backup)},
                     {"integrity", result.integrity}};
}

}  // namespace vaskel::playlist
