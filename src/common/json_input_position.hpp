// Where nlohmann's event (SAX) reader stands in its input. Its events carry
// no position, so strict readers built on them walk the text with a
// counting iterator and turn the count into a line and column when they
// refuse a value.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace vaskel {

// Walks a text for the reader and counts the bytes it has taken.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, std::size_t* taken) : at_(at), taken_(taken) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    ++*taken_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  std::size_t* taken_;
};

struct TextPosition {
  std::size_t line = 1;    // from 1
  std::size_t column = 0;  // bytes of that line up to the position; 0 before its first
  bool operator==(const TextPosition&) const = default;
};

// The position after the first `taken` bytes of `text`. When the reader has
// just read a number it has taken one byte more, to see that the number
// ended: `after_number` steps back over that byte.
TextPosition text_position(std::string_view text, std::size_t taken, bool after_number = false);

}  // namespace vaskel
