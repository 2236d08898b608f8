// The answer of create_playlist_from_txt: what was written, what was not,
// and how the library was found after the commit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/folder_backup.hpp"
#include "common/json.hpp"
#include "matching/match_records.hpp"

namespace vaskel::playlist {

struct CreatePlaylistResult {
  std::int64_t playlist_id = 0;
  std::string playlist_name;  // validated, as written to Playlist.title
  // Rows of the writer's own preview. The counts are the lengths of the
  // lists; they need not add up to requestedCount (one line may give two
  // entries, or an entry and a duplicate).
  std::uint64_t requested_count = 0;
  std::uint64_t added_count = 0;
  std::uint64_t not_added_count = 0;
  std::uint64_t duplicate_count = 0;
  std::vector<matching::PreviewLine> added;  // in playlist order
  std::vector<matching::PreviewLine> not_added;
  std::vector<matching::PreviewLine> duplicates;
  std::optional<backup::BackupResult> backup;  // the folder backup made first, if one was asked for
  std::string integrity;  // quick_check's first row after the commit: "ok" in some case
  bool operator==(const CreatePlaylistResult&) const = default;
};

// The answer as one compact JSON object, its fields in declaration order.
// The rows go through the preview's row writer and each is dropped once
// written, as in the preview's answer.
std::string creation_report_json(CreatePlaylistResult result);

}  // namespace vaskel::playlist
