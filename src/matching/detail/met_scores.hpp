// The scores one line has met, by id: a line meets a few hundred of a
// catalog's texts, so it keeps an entry for each of those only, found by
// an open-addressing table sized to them rather than a slot per id, which
// took 4 bytes per catalog text in every worker. Emptied line after line
// by forgetting the slots its entries took.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vaskel::matching::detail {

template <class Scores>
class MetScores {
 public:
  // Latest first: an entry's probe runs only over slots of entries met
  // before it, which are still in place when its own is found.
  std::size_t size() const { return met_.size(); }
  bool empty() const { return met_.empty(); }
  // Visits the scores in the order their ids were met.
  template <class Visit>
  void for_each(Visit visit) const {
    for (const Met& met : met_) visit(met.scores);
  }

  void clear() {
    for (auto met = met_.rbegin(); met != met_.rend(); ++met) slots_[slot_of(met->id)] = kEmpty;
    met_.clear();
  }

  // The scores of an id met since the last clear, else null.
  const Scores* find(std::uint32_t id) const {
    if (met_.empty()) return nullptr;
    const std::uint32_t entry = slots_[slot_of(id)];
    return entry == kEmpty ? nullptr : &met_[entry].scores;
  }
  Scores* find(std::uint32_t id) { return const_cast<Scores*>(std::as_const(*this).find(id)); }

  // The scores of an id, fresh ones (value-initialised) when it was not yet
  // met, and whether it was. Valid until the next id is met.
  std::pair<Scores&, bool> meet(std::uint32_t id) {
    if (2 * (met_.size() + 1) > slots_.size()) grow();
    std::uint32_t& entry = slots_[slot_of(id)];
    if (entry != kEmpty) return {met_[entry].scores, false};
    entry = static_cast<std::uint32_t>(met_.size());
    met_.push_back({id, Scores{}});
    return {met_.back().scores, true};
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  struct Met {
    std::uint32_t id;
    Scores scores;
  };

  // The slot that holds the id's entry, or the empty one where it would go.
  std::size_t slot_of(std::uint32_t id) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = (id * std::size_t{0x9E3779B97F4A7C15ull} >> 32) & mask;
    while (slots_[slot] != kEmpty && met_[slots_[slot]].id != id) slot = (slot + 1) & mask;
    return slot;
  }
  void grow() {
    slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), kEmpty);
    for (std::uint32_t entry = 0; entry < met_.size(); ++entry) slots_[slot_of(met_[entry].id)] = entry;
  }

  std::vector<std::uint32_t> slots_;  // entries, kEmpty for none; a power of two long once used
  std::vector<Met> met_;
};

}  // namespace vaskel::matching::detail
