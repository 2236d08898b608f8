// Reading an optional positive number out of a column whose storage class
// Engine DJ does not guarantee (Track.timeLastPlayed: Unix seconds).
#pragma once

#include <cstdint>
#include <optional>

#include "library/connection.hpp"

namespace vaskel::library {

// The largest value accepted; 10^10 seconds is past the year 2286.
inline constexpr std::int64_t kMaxPositiveId = 9'999'999'999;

// An INTEGER as it is; a REAL when finite, whole, above 0 and below 10^10;
// a TEXT of valid UTF-8 that is a decimal integer ('+' or '-' allowed,
// nothing else). Then only 1 to 9,999,999,999 are kept; NULL, BLOB and
// everything else give none.
std::optional<std::int64_t> positive_id_from_value(const ColumnValue& value);

}  // namespace vaskel::library
