// The kept tracks' places in the catalog statement's order, found without
// comparing every pair's artists: the tracks are grouped by artist, the
// few distinct artists sorted, and each artist's tracks sorted by title,
// path and origin id, apart.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "library/catalog_track.hpp"
#include "library/detail/catalog_record.hpp"

namespace vaskel::library::detail {

// order[i] is the number of the track that comes i-th; tracks equal in
// order keep their numbers' order.
std::vector<std::uint32_t> catalog_order(std::span<const CatalogTrack> tracks, std::span<const NullKeys> null_keys,
                                         const OrderCollations& collations);

}  // namespace vaskel::library::detail
