// A test's catalog track views texts that often die before it: a list of
// parts, a string built on the spot. This gives it a copy of its own, held
// by the track as the catalog's tracks hold theirs.
#pragma once

#include "library/catalog_track.hpp"

namespace vaskel::testing {

library::CatalogTrack kept_track(library::CatalogTrack track);

}  // namespace vaskel::testing
