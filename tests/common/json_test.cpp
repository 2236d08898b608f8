#include "common/json.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace vaskel {
namespace {

TEST(CompactJson, WritesWhatNlohmannWritesExceptDoubles) {
  const OrderedJson value = {{"z", "ä \"quoted\"\n\u0001"},
                             {"a", nullptr},
                             {"list", {1, -2, true, false, OrderedJson::array(), OrderedJson::object()}},
                             {"nested", {{"b", {{"c", std::uint64_t{18446744073709551615u}}}}}},
                             {"min", std::numeric_limits<std::int64_t>::min()},
                             {"", ""}};
  EXPECT_EQ(compact_json(value), value.dump());
  EXPECT_EQ(compact_json(OrderedJson("x")), R"("x")");
  EXPECT_EQ(compact_json(OrderedJson::array()), "[]");
  EXPECT_EQ(compact_json(OrderedJson(std::string("a\xFF" "b"))), "\"a\xEF\xBF\xBD" "b\"");
}

TEST(CompactJson, WritesDoublesInTheirShortestForm) {
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {1.0, "1.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.5, "0.5"},
      {94.0 / 123.0, "0.7642276422764228"},
      {1.0 - 94.0 / 123.0, "0.2357723577235772"},  // nlohmann writes 0.23577235772357719
      {0.6 * 0.8 + 0.4 * 0.75, "0.78"},
      {1e21, "1e+21"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(compact_json(OrderedJson(c.value)), c.text);
    EXPECT_EQ(compact_json(OrderedJson::array({c.value, 1})), "[" + c.text + ",1]");
  }
}

TEST(CompactJson, DoublesReadBackUnchanged) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 100000; ++i) {
    const double value = unit(random);
    const std::string text = compact_json(OrderedJson(value));
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(back, value) << text;
  }
}

TEST(CompactJson, DeepNestingNeedsNoStack) {
  OrderedJson value = OrderedJson::array();
  for (int depth = 0; depth < 200000; ++depth) value = OrderedJson::array({std::move(value)});
  const std::string text = compact_json(value);
  EXPECT_EQ(text.size(), 2u * 200001u);
  // nlohmann's own destructor would recurse as deep; take it apart by hand.
  while (!value.empty()) value = std::move(value[0]);
}

}  // namespace
}  // namespace vaskel
