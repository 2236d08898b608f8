// A library track that a requested line can be matched to, and the catalog
// of one library: built anew for every preview, never kept between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/track_key.hpp"
#include "library/catalog_texts.hpp"
#include "library/resolved_files.hpp"
#include "library/track_text.hpp"

namespace vaskel::library {

// When a track was last played, Unix seconds, in 8 bytes rather than an
// optional's 16: the catalog keeps only positive times, so 0 stands for
// none, and a time of 0 or below is none wherever it is given.
class LastPlayed {
 public:
  LastPlayed() = default;
  LastPlayed(std::int64_t seconds) : seconds_(seconds > 0 ? seconds : 0) {}
  LastPlayed(std::optional<std::int64_t> seconds) : LastPlayed(seconds.value_or(0)) {}
  bool has_value() const { return seconds_ != 0; }
  std::int64_t operator*() const { return seconds_; }
  std::optional<std::int64_t> optional() const { return has_value() ? std::optional(seconds_) : std::nullopt; }
  void reset() { seconds_ = 0; }

  friend bool operator==(const LastPlayed&, const LastPlayed&) = default;
  // Exact, so that no comparison with an optional goes through the
  // optional's own, which takes this for the time it holds.
  friend bool operator==(const LastPlayed& a, const std::optional<std::int64_t>& b) { return a.optional() == b; }

 private:
  std::int64_t seconds_ = 0;
};

// Its texts are views: of the catalog's texts, which `texts` keeps alive
// in every copy, or of texts that outlive the track where it is made
// otherwise. The fields lie by their alignment, the 8-byte ones first, so
// that a catalog's many tracks hold no padding between them.
struct CatalogTrack {
  std::int64_t origin_track_id = 0;         // Track.originTrackId
  LastPlayed last_played;
  TextsOwner texts;
  TrackText database_uuid;               // Track.originDatabaseUuid as stored
  TrackText artist;                      // empty when NULL
  TrackText title;                       // Track.title, else Track.filename, else empty
  TrackText filename;                    // empty when NULL
  TrackText album;                       // empty when NULL
  TrackText path;                        // Track.path as stored, not the resolved file
  std::uint32_t cue_point_count = 0;     // hot cues set in PerformanceData.quickCues
  bool stems = false;
  bool sound_switch = false;            // set by the metadata stage
  bool sound_switch_available = false;  // set by the metadata stage
  bool operator==(const CatalogTrack&) const = default;

  TrackKey key() const { return {std::string(database_uuid), origin_track_id}; }
};

struct TrackCatalog {
  std::vector<CatalogTrack> tracks;  // in the order of the catalog statement's rows
  std::uint64_t total_records = 0;
  std::uint64_t eligible_tracks = 0;
  std::uint64_t excluded_streaming = 0;
  std::uint64_t excluded_unavailable = 0;
  // Every distinct path text that resolved to an existing audio file: that
  // file's canonical path.
  ResolvedFiles resolved_files;
  bool operator==(const TrackCatalog&) const = default;
};

}  // namespace vaskel::library
