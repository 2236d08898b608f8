#include "library/detail/catalog_record.hpp"

#include <utility>

#include "library/hot_cues.hpp"
#include "library/positive_id.hpp"
#include "library/streaming_track.hpp"

namespace vaskel::library::detail {

namespace {

// The columns of the catalog statement.
enum Column {
  kTrackId,
  kOriginDatabaseUuid,
  kOriginTrackId,
  kArtist,
  kTitle,  // the title, else the file name
  kFilename,
  kAlbum,
  kPath,
  kQuickCues,
  kStreamingSource,
  kUri,
  kIsAvailable,
  kTimeLastPlayed,
};

constexpr std::int64_t kAvailable = 1;

PendingRecord unreadable(Error error) { return {PendingRecord::Kind::Unreadable, std::move(error)}; }

// The columns that only a kept track needs.
Result<CatalogTrack> read_kept_track(const Statement& row, std::string database_uuid,
                                     std::int64_t origin_track_id) {
  CatalogTrack track;
  track.database_uuid = std::move(database_uuid);
  track.origin_track_id = origin_track_id;
  for (auto [column, field] : {std::pair{kArtist, &track.artist}, std::pair{kTitle, &track.title},
                               std::pair{kFilename, &track.filename}, std::pair{kAlbum, &track.album}}) {
    auto text = row.text(column);
    if (!text) return std::move(text).error();
    *field = std::move(*text);
  }
  const auto quick_cues = row.optional_blob(kQuickCues);
  if (!quick_cues) return quick_cues.error();
  track.cue_point_count = count_hot_cues(*quick_cues);
  track.last_played = positive_id_from_value(row.value(kTimeLastPlayed));
  return track;
}

}  // namespace

PendingRecord read_catalog_record(const Statement& row) {
  const auto track_id = row.integer(kTrackId);
  if (!track_id) return unreadable(track_id.error());
  auto database_uuid = row.text(kOriginDatabaseUuid);
  if (!database_uuid) return unreadable(std::move(database_uuid).error());
  const auto origin_track_id = row.integer(kOriginTrackId);
  if (!origin_track_id) return unreadable(origin_track_id.error());
  auto path = row.text(kPath);
  if (!path) return unreadable(std::move(path).error());
  const auto streaming_source = row.text(kStreamingSource);
  if (!streaming_source) return unreadable(streaming_source.error());
  const auto uri = row.text(kUri);
  if (!uri) return unreadable(uri.error());
  if (is_streaming_track(*streaming_source, *uri, *path)) return {PendingRecord::Kind::Streaming};
  const auto available = row.integer(kIsAvailable);
  if (!available) return unreadable(available.error());
  if (*available != kAvailable) return {PendingRecord::Kind::Unavailable};

  PendingRecord record{PendingRecord::Kind::Local};
  record.track_id = *track_id;
  record.path = std::move(*path);
  auto track = read_kept_track(row, std::move(*database_uuid), *origin_track_id);
  if (track) {
    record.track = std::move(*track);
  } else {
    record.error = std::move(track).error();
  }
  return record;
}

}  // namespace vaskel::library::detail
