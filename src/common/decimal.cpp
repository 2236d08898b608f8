/*
 * Turns decimal text into a signed 64-bit number, checking the characters itself and leaving the
 * range to from_chars.
 */
#include "common/decimal.hpp"

#include <charconv>

namespace vaskel {

std::optional<std::int64_t> parse_decimal_int64(std::string_view text) {
  const bool signed_text = !text.empty() && (text.front() == '+' || text.front() == '-');
  const std::string_view digits = signed_text ? text.substr(1) : text;
  // Refuses a lone sign, and "+-5", whose remainder "-5" from_chars would otherwise accept.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  // from_chars reads a '-' itself but refuses a '+'.
  const std::string_view number = text.front() == '+' ? digits : text;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

}  // namespace vaskel
