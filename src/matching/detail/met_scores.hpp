// The scores one line has met, by id, as a sparse set: a line meets a few
// hundred of a catalog's texts, so it keeps an entry for each of those
// only, and one slot number per id. Emptied in constant time, line after
// line; a slot is trusted only when the entry it names has its id, so the
// slots never need clearing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vaskel::matching::detail {

template <class Scores>
class MetScores {
 public:
  explicit MetScores(std::size_t ids) : slot_of_(ids, 0) {}

  void clear() { met_.clear(); }

  // The scores of an id met since the last clear, else null.
  const Scores* find(std::uint32_t id) const {
    const std::uint32_t slot = slot_of_[id];
    return slot < met_.size() && met_[slot].id == id ? &met_[slot].scores : nullptr;
  }
  Scores* find(std::uint32_t id) { return const_cast<Scores*>(std::as_const(*this).find(id)); }

  // The scores of an id, fresh ones (value-initialised) when it was not yet
  // met, and whether it was. Valid until the next id is met.
  std::pair<Scores&, bool> meet(std::uint32_t id) {
    if (Scores* scores = find(id)) return {*scores, false};
    slot_of_[id] = static_cast<std::uint32_t>(met_.size());
    met_.push_back({id, Scores{}});
    return {met_.back().scores, true};
  }

 private:
  struct Met {
    std::uint32_t id;
    Scores scores;
  };
  std::vector<std::uint32_t> slot_of_;  // by id: where its entry would be
  std::vector<Met> met_;
};

}  // namespace vaskel::matching::detail
