// Reading JSON that comes from outside the process. nlohmann's parser keeps
// its own stack, but copying, comparing or writing a value recurses once per
// level of nesting, so a deep enough text would end the process.
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace vaskel {

// The one bound on nesting for JSON from outside, the page's calls and the
// backup manifest alike: far more than any of them nests.
inline constexpr std::size_t kJsonNestingLimit = 128;

// The value of `text`. Fails with nlohmann's message when the text is not
// JSON, and with "The JSON nests arrays and objects more than 128 levels
// deep." when it nests deeper than kJsonNestingLimit.
Result<nlohmann::json> parse_bounded_json(std::string_view text);

}  // namespace vaskel
