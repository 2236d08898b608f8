/*
 * Numbers texts through an open-addressed table: slots_ holds only numbers, and a probe compares
 * the wanted text with the one its number leads to in bytes_.
 */
#include "library/text_numbers.hpp"

#include <functional>

namespace vaskel::library {

void TextNumbers::reserve(std::size_t texts) {
  places_.reserve(texts);
  std::size_t slots = 16;
  while (slots < 2 * texts) slots *= 2;
  if (slots <= slots_.size()) return;
  slots_.assign(slots, kEmpty);
  // A slot depends on the table's length, so each number is placed anew.
  for (std::uint32_t number = 0; number < size(); ++number) slots_[slot_for(text(number))] = number;
}

std::size_t TextNumbers::slot_for(std::string_view wanted) const {
  // Masking stands for a modulus because the length is a power of two.
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = std::hash<std::string_view>{}(wanted) & mask;
  while (slots_[slot] != kEmpty && text(slots_[slot]) != wanted) slot = (slot + 1) & mask;
  return slot;
}

std::pair<std::uint32_t, bool> TextNumbers::add(std::string_view wanted) {
  // Growing comes before slot_for, whose result it would make stale: with 16 slots, the ninth text
  // doubles them to 32.
  if (2 * (size() + 1) > slots_.size()) reserve(slots_.empty() ? 8 : slots_.size());
  const std::size_t slot = slot_for(wanted);
  if (slots_[slot] != kEmpty) return {slots_[slot], false};
  const auto number = static_cast<std::uint32_t>(size());
  slots_[slot] = number;
  places_.push_back(bytes_.add(wanted));
  return {number, true};
}

std::optional<std::uint32_t> TextNumbers::find(std::string_view wanted) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t number = slots_[slot_for(wanted)];
  if (number == kEmpty) return std::nullopt;
  return number;
}

}  // namespace vaskel::library
