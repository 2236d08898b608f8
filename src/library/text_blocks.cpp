#include "library/text_blocks.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vaskel::library {

namespace {

// The first block is small, so that a table of a few texts stays small;
// the blocks double up to a slot's size, large enough that the allocator's
// cost is nothing beside the texts. A text past a quarter of a slot (a
// long path) gets a block of its own, so that little of a block is left
// unused.
constexpr std::size_t kFirstBlockBytes = std::size_t{1} << 10;
constexpr std::size_t kSlotCount = std::size_t{1} << 16;

}  // namespace

TextBlocks::TextBlocks() : next_block_bytes_(kFirstBlockBytes) {}

TextPlace TextBlocks::take_slots(std::size_t bytes) {
  const std::size_t slots = (bytes + kSlotBytes - 1) / kSlotBytes;
  if (slots_.size() + slots > kSlotCount) throw std::length_error("the texts outgrew 4 GiB of addresses");
  char* block = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(bytes)).get();
  const auto address = static_cast<std::uint32_t>(slots_.size() * kSlotBytes);
  for (std::size_t slot = 0; slot < slots; ++slot) slots_.push_back(block + slot * kSlotBytes);
  return {address, static_cast<std::uint32_t>(bytes)};
}

TextPlace TextBlocks::add(std::string_view text) {
  if (text.empty()) return {};
  TextPlace place;
  if (text.size() > kSlotBytes / 4) {
    place = take_slots(text.size());
  } else {
    if (text.size() > left_) {
      const TextPlace block = take_slots(std::max(next_block_bytes_, text.size()));
      next_block_bytes_ = std::min(2 * next_block_bytes_, kSlotBytes);
      free_ = block.address;
      left_ = block.size;
    }
    place = {free_, static_cast<std::uint32_t>(text.size())};
    free_ += place.size;
    left_ -= place.size;
  }
  std::memcpy(slots_[place.address >> kSlotBits] + (place.address & (kSlotBytes - 1)), text.data(), text.size());
  return place;
}

}  // namespace vaskel::library
