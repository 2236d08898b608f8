// A text that lasts as long as the program: a literal or a constant. It is
// made only from constants, so that a copy of a passing string can never be
// kept in one, and holds no copy of its own.
#pragma once

#include <concepts>
#include <string_view>

namespace vaskel {

class StaticText {
 public:
  constexpr StaticText() = default;
  consteval StaticText(std::string_view text) : text_(text) {}  // NOLINT: stands where a text would
  consteval StaticText(const char* text) : text_(text) {}       // NOLINT: stands where a text would

  constexpr operator std::string_view() const { return text_; }  // NOLINT: reads as the text
  constexpr std::string_view view() const { return text_; }

  // Between two static texts only: one compared with any other text goes
  // through std::string_view.
  template <std::same_as<StaticText> Text>
  friend constexpr bool operator==(const Text& a, const Text& b) {
    return a.text_ == b.text_;
  }

 private:
  std::string_view text_;
};

}  // namespace vaskel
