// When a database counts as intact: the first row of "PRAGMA quick_check"
// is exactly the two letters "ok", in any ASCII letter case.
#pragma once

#include <string_view>

#include "common/text.hpp"

namespace vaskel::library {

inline constexpr std::string_view kQuickCheckSql = "PRAGMA quick_check";

inline bool is_intact_check_row(std::string_view first_row) {
  return equals_ascii_case_insensitive(first_row, "ok");
}

}  // namespace vaskel::library
