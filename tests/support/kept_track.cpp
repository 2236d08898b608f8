/*
 * Moves a track's six texts into the keeping of a new owner that travels with the track.
 */
#include "support/kept_track.hpp"

#include <string_view>

namespace vaskel::testing {

library::CatalogTrack kept_track(library::CatalogTrack track) {
  library::TextsOwner texts = library::TextsOwner::made();
  for (library::TrackText library::CatalogTrack::*text :
       {&library::CatalogTrack::database_uuid, &library::CatalogTrack::artist, &library::CatalogTrack::title,
        &library::CatalogTrack::filename, &library::CatalogTrack::album, &library::CatalogTrack::path}) {
    track.*text = texts->keep(track.*text);
  }
  // Set last, so the track's earlier owner stays in place while its texts are read.
  track.texts = std::move(texts);
  return track;
}

}  // namespace vaskel::testing
