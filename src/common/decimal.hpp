// Decimal integers written in names and stored texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vaskel {

// An optional single '+' or '-', then one or more ASCII digits and nothing
// else (no spaces, no decimal point), within the signed 64-bit range.
std::optional<std::int64_t> parse_decimal_int64(std::string_view text);

}  // namespace vaskel
