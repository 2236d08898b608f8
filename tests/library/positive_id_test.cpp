/*
 * Checks which SQLite column values positive_id_from_value takes as an id, by running one table of
 * values through it. Integers, reals and texts give an id when they hold a whole number from 1 to
 * 9999999999. Other values, blobs and NULL among them, give an empty optional.
 */
#include "library/positive_id.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vaskel::library {
namespace {

TEST(PositiveId, TakesWholePositiveNumbersOfAnyStorageClass) {
  // The bytes spell 17, which would be a valid id as text. The blob is refused for its storage
  // class, not for its content.
  const std::uint8_t blob[] = {'1', '7'};
  struct Case {
    std::string name;
    ColumnValue value;
    std::optional<std::int64_t> id;
  };
  // The upper limit is tested from both sides: 9999999999 passes as an integer and as a real, and
  // one more fails. Text must be digits from end to end, with at most a leading plus sign, so
  // 1700000000.0 is accepted as a real but refused as text.
  const Case cases[] = {
      {"INTEGER", std::int64_t{1700000000}, 1700000000},
      {"INTEGER 1", std::int64_t{1}, 1},
      {"INTEGER 9999999999", std::int64_t{9999999999}, 9999999999},
      {"INTEGER 10000000000", std::int64_t{10000000000}, std::nullopt},
      {"INTEGER 0", std::int64_t{0}, std::nullopt},
      {"INTEGER -5", std::int64_t{-5}, std::nullopt},
      {"REAL whole", 1700000000.0, 1700000000},
      {"REAL 9999999999", 9999999999.0, 9999999999},
      {"REAL 1e10", 1e10, std::nullopt},
      {"REAL fractional", 1700000000.5, std::nullopt},
      {"REAL 0.5", 0.5, std::nullopt},
      {"REAL 0", 0.0, std::nullopt},
      {"REAL -0", -0.0, std::nullopt},
      {"REAL negative", -3.0, std::nullopt},
      {"REAL infinite", std::numeric_limits<double>::infinity(), std::nullopt},
      {"REAL NaN", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {"TEXT", SqlTextBytes{"1700000000"}, 1700000000},
      {"TEXT +42", SqlTextBytes{"+42"}, 42},
      {"TEXT -42", SqlTextBytes{"-42"}, std::nullopt},
      {"TEXT 0", SqlTextBytes{"0"}, std::nullopt},
      {"TEXT leading space", SqlTextBytes{" 1700000000"}, std::nullopt},
      {"TEXT trailing space", SqlTextBytes{"1700000000 "}, std::nullopt},
      {"TEXT 1.7e9", SqlTextBytes{"1.7e9"}, std::nullopt},
      {"TEXT decimal point", SqlTextBytes{"1700000000.0"}, std::nullopt},
      {"TEXT beyond 64 bits", SqlTextBytes{"99999999999999999999"}, std::nullopt},
      {"TEXT 10000000000", SqlTextBytes{"10000000000"}, std::nullopt},
      {"TEXT not UTF-8", SqlTextBytes{"17\xFF"}, std::nullopt},
      {"TEXT empty", SqlTextBytes{""}, std::nullopt},
      {"BLOB", SqlBlobBytes{blob}, std::nullopt},
      {"NULL", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(positive_id_from_value(c.value), c.id);
  }
}

}  // namespace
}  // namespace vaskel::library
