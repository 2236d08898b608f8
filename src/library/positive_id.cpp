/*
 * Converts a column value by its stored type first, then puts whatever number results through one
 * shared range check.
 */
#include "library/positive_id.hpp"

#include <cmath>

#include "common/decimal.hpp"
#include "common/text.hpp"

namespace vaskel::library {

namespace {

constexpr double kRealLimit = 1e10;

std::optional<std::int64_t> candidate(const ColumnValue& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  if (const auto* real = std::get_if<double>(&value)) {
    // The bounds must hold before the cast, because converting a double outside the int64 range is
    // undefined; 3.0 gives 3, 3.5 none.
    if (!std::isfinite(*real) || *real <= 0 || *real >= kRealLimit || std::trunc(*real) != *real) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(*real);
  }
  if (const auto* text = std::get_if<SqlTextBytes>(&value)) {
    if (!is_valid_utf8(text->bytes)) return std::nullopt;
    return parse_decimal_int64(text->bytes);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> positive_id_from_value(const ColumnValue& value) {
  const auto number = candidate(value);
  // Integers and texts arrive here with no range check yet: 0, -5 and 10000000000 end here.
  if (!number || *number < 1 || *number > kMaxPositiveId) return std::nullopt;
  return number;
}

}  // namespace vaskel::library
