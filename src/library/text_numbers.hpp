// Distinct texts numbered in the order they are first met, in blocks that
// never move, with a flat hash table of their numbers: no allocation per
// text, and a text's view stays valid as more are added. A catalog meets a
// path text per track; a node and a string each would cost as much as the
// texts, and once freed would leave holes among the tracks' own texts that
// the process could not give back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "library/text_blocks.hpp"

namespace vaskel::library {

class TextNumbers {
 public:
  void reserve(std::size_t texts);
  // Gives back the room that growing left in the table.
  void shrink_to_fit() { places_.shrink_to_fit(); }
  // Gives back the hash table, for texts read only by number from now on:
  // find answers none until the next add builds it again.
  void forget_lookups() { slots_ = {}; }
  // The text's number, and whether the text is new.
  std::pair<std::uint32_t, bool> add(std::string_view text);
  std::optional<std::uint32_t> find(std::string_view text) const;
  // Valid while this lives, moved or not.
  std::string_view text(std::uint32_t number) const { return bytes_.view(places_[number]); }
  std::size_t size() const { return places_.size(); }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  // The slot that holds the text's number, or the empty one where it would go.
  std::size_t slot_for(std::string_view text) const;

  TextBlocks bytes_;
  std::vector<TextPlace> places_;     // of each text
  std::vector<std::uint32_t> slots_;  // numbers, kEmpty for none; a power of two long once used
};

}  // namespace vaskel::library
