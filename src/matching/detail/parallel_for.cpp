/*
 * Cuts an index range into consecutive, nearly equal slices and feeds them to OrderedWork, taking
 * results until none is left; with one thread the body runs directly.
 */
#include "matching/detail/parallel_for.hpp"

#include <algorithm>

#include "common/ordered_work.hpp"

namespace vaskel::matching::detail {

void parallel_for(std::size_t count, std::size_t workers,
                  const std::function<void(std::size_t begin, std::size_t end)>& body) {
  // Never more threads than indexes, so no slice is empty: 3 indexes and 8 workers give 3 threads.
  const std::size_t threads = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1));
  if (threads == 1) {
    if (count > 0) body(0, count);
    return;
  }
  struct Slice {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  OrderedWork<Slice> slices(threads - 1, threads,
                            {.begin =
                                 [&](std::size_t number, Slice& slice) {
                                   // Each slice ends where the next begins: 10 indexes over 4
                                   // threads give 0-2, 2-5, 5-7 and 7-10.
                                   slice = {count * number / threads, count * (number + 1) / threads};
                                   return number < threads;
                                 },
                             .work = [&](Slice& slice, std::size_t) { body(slice.begin, slice.end); }});
  while (slices.take() != nullptr) {
  }
}

}  // namespace vaskel::matching::detail
