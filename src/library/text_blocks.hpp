// Texts copied into blocks that never move: a view of one stays valid
// while the blocks live, however many are added after it, and moving the
// blocks moves none of them. Each copy has a 32-bit address, so that a
// table of many texts holds 8 bytes a text for it rather than a view's 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vaskel::library {

// Where a copy lies; the empty text has no bytes.
struct TextPlace {
  std::uint32_t address = 0;
  std::uint32_t size = 0;
};

class TextBlocks {
 public:
  TextBlocks();
  TextPlace add(std::string_view text);
  std::string_view view(TextPlace place) const {
    if (place.size == 0) return {};
    return {slots_[place.address >> kSlotBits] + (place.address & (kSlotBytes - 1)), place.size};
  }
 private:
  // The addresses are cut into slots of 64 KiB, each the start of a
  // block's bytes or a part of a block larger than one slot.
  static constexpr unsigned kSlotBits = 16;
  static constexpr std::size_t kSlotBytes = std::size_t{1} << kSlotBits;
  // A new block of so many bytes, at the start of the slots after the last.
  TextPlace take_slots(std::size_t bytes);

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<char*> slots_;
  std::uint32_t free_ = 0;  // the address of the first free byte of the last small block
  std::uint32_t left_ = 0;  // bytes free there
  std::size_t next_block_bytes_;  // of the next small block
};

}  // namespace vaskel::library
