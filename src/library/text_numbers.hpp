// Distinct texts numbered in the order they are first met, all in one
// buffer with a flat hash table of their numbers: no allocation per text.
// A catalog meets a path text per track; a node and a string each would
// cost as much as the texts, and once freed would leave holes among the
// tracks' own texts that the process could not give back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vaskel::library {

class TextNumbers {
 public:
  void reserve(std::size_t texts);
  // Gives back the room that growing left in the texts' buffers.
  void shrink_to_fit();
  // The text's number, and whether the text is new.
  std::pair<std::uint32_t, bool> add(std::string_view text);
  std::optional<std::uint32_t> find(std::string_view text) const;
  // Valid while this lives unchanged.
  std::string_view text(std::uint32_t number) const {
    return std::string_view(bytes_).substr(begin_[number], begin_[number + 1] - begin_[number]);
  }
  std::size_t size() const { return begin_.size() - 1; }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  // The slot that holds the text's number, or the empty one where it would go.
  std::size_t slot_for(std::string_view text) const;

  // Offsets of 32 bits: 4 GiB of texts would be millions of tracks past
  // any library.
  std::string bytes_;
  std::vector<std::uint32_t> begin_{0};  // of each text, and the end
  std::vector<std::uint32_t> slots_;    // numbers, kEmpty for none; a power of two long once used
};

}  // namespace vaskel::library
