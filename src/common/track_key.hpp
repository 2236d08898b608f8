// The identity of a library track across Engine databases.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>

namespace vaskel {

// (originDatabaseUuid, originTrackId) of a Track row, and (databaseUuid,
// trackId) of a PlaylistEntity row. The text compares byte for byte.
struct TrackKey {
  std::string database_uuid;
  std::int64_t origin_track_id = 0;
  auto operator<=>(const TrackKey&) const = default;
  bool operator==(const TrackKey&) const = default;
};

struct TrackKeyHash {
  std::size_t operator()(const TrackKey& key) const {
    return std::hash<std::string>{}(key.database_uuid) * 31 + std::hash<std::int64_t>{}(key.origin_track_id);
  }
};

}  // namespace vaskel
