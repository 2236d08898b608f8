#include "support/kept_track.hpp"

#include <memory>
#include <string_view>

namespace vaskel::testing {

library::CatalogTrack kept_track(library::CatalogTrack track) {
  auto texts = std::make_shared<library::CatalogTexts>();
  for (library::TrackText library::CatalogTrack::*text :
       {&library::CatalogTrack::database_uuid, &library::CatalogTrack::artist, &library::CatalogTrack::title,
        &library::CatalogTrack::filename, &library::CatalogTrack::album, &library::CatalogTrack::path}) {
    track.*text = texts->keep(track.*text);
  }
  track.texts = {std::move(texts)};
  return track;
}

}  // namespace vaskel::testing
