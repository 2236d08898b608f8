// Work split over a few threads of one call: no pool outlives the call.
#pragma once

#include <cstddef>
#include <functional>

namespace vaskel::matching::detail {

// Runs `body(begin, end)` over consecutive slices of [0, count) on up to
// `workers` threads, the calling thread among them, and returns when all
// are done. The first exception thrown by a slice, in slice order, is
// rethrown here.
void parallel_for(std::size_t count, std::size_t workers,
                  const std::function<void(std::size_t begin, std::size_t end)>& body);

}  // namespace vaskel::matching::detail
