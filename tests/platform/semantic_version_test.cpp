// Strict reading of semantic versions and their total order.
#include "platform/semantic_version.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/product.hpp"

namespace vaskel::platform {
namespace {

// Each part of a version has its own message, so a row in the tables also shows which part was
// refused.
const std::string kBadCore =
    "A version must begin with three numbers without leading zeros, separated by dots.";
const std::string kBadPreRelease =
    "A pre-release must be dot-separated identifiers of ASCII letters, digits and hyphens, "
    "numbers without leading zeros.";
const std::string kBadBuild =
    "Build metadata must be dot-separated identifiers of ASCII letters, digits and hyphens.";

TEST(ParseSemanticVersion, ReadsCorePreReleaseAndBuild) {
  struct Case {
    std::string text;
    SemanticVersion version;
  };
  // Only the first hyphen ends the core, so "1.0.0-alpha-1.0" has the identifiers "alpha-1" and
  // "0", and "1.0.0--" has the single identifier "-". "01a" may start with a zero because it is
  // not a number, and build identifiers such as "001" are kept as text. 18446744073709551615 is
  // the largest 64-bit value.
  const Case cases[] = {
      {"1.5.4", {1, 5, 4, {}, {}}},
      {"0.0.0", {0, 0, 0, {}, {}}},
      {"10.20.30", {10, 20, 30, {}, {}}},
      {"1.6.0-beta.1", {1, 6, 0, {"beta", "1"}, {}}},
      {"1.0.0-alpha-1.0", {1, 0, 0, {"alpha-1", "0"}, {}}},
      {"1.0.0--", {1, 0, 0, {"-"}, {}}},
      {"1.0.0-0a.01a", {1, 0, 0, {"0a", "01a"}, {}}},
      {"1.5.4+42", {1, 5, 4, {}, {"42"}}},
      {"1.5.4+001.x-y", {1, 5, 4, {}, {"001", "x-y"}}},
      {"1.0.0-rc.1+build.5", {1, 0, 0, {"rc", "1"}, {"build", "5"}}},
      {"1.0.0+a-b-c", {1, 0, 0, {}, {"a-b-c"}}},
      {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto version = parse_semantic_version(c.text);
    ASSERT_TRUE(version.ok()) << version.error().message;
    EXPECT_EQ(*version, c.version);
  }
}

TEST(ParseSemanticVersion, RefusesEverythingElse) {
  struct Case {
    std::string text;
    std::string message;
  };
  // 18446744073709551616 is one too many for 64 bits and must be refused, not wrapped to 0. "-01"
  // is a number with a leading zero, which a pre-release forbids and build metadata allows. A
  // second "+" is an error inside the build part.
  const Case cases[] = {
      {"", kBadCore},
      {"v1.5.4", kBadCore},
      {"1.5", kBadCore},
      {"1.5.4.0", kBadCore},
      {"01.5.4", kBadCore},
      {"1.05.4", kBadCore},
      {" 1.5.4", kBadCore},
      {"1.5.4 ", kBadCore},
      {"1..4", kBadCore},
      {"1.5.x", kBadCore},
      {"-1.5.4", kBadCore},
      {"18446744073709551616.0.0", kBadCore},
      {"1.5.4-", kBadPreRelease},
      {"1.5.4-01", kBadPreRelease},
      {"1.5.4-a..b", kBadPreRelease},
      {"1.5.4-a_b", kBadPreRelease},
      {"1.5.4-\xC3\xA1", kBadPreRelease},
      {"1.5.4+", kBadBuild},
      {"1.5.4+a+b", kBadBuild},
      {"1.5.4+a.", kBadBuild},
      {"1.5.4+ 1", kBadBuild},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto version = parse_semantic_version(c.text);
    ASSERT_FALSE(version.ok());
    EXPECT_EQ(version.error().message, c.message);
  }
}

// Numeric identifiers rank by value, so beta.2 comes before beta.11, and they come before words.
// The rc number with twenty digits does not fit 64 bits and still has to rank above rc.1. Unlike
// SemVer precedence, which ignores build metadata, this order uses it as the last step: no build
// comes first, and 10 comes before 010.
TEST(SemanticVersionOrder, RanksCoreThenPreReleaseThenBuild) {
  // Ascending; every pair must compare as its positions do.
  const std::string ascending[] = {
      "0.9.9",         "1.5.3",        "1.5.4-alpha",  "1.5.4-alpha.1", "1.5.4-alpha.beta",
      "1.5.4-beta",    "1.5.4-beta.2", "1.5.4-beta.11", "1.5.4-rc.1",   "1.5.4-rc.1+b",
      "1.5.4-rc.99999999999999999999", "1.5.4",         "1.5.4+1",      "1.5.4+2",
      "1.5.4+10",      "1.5.4+010",    "1.5.4+a",       "1.5.4+a.1",    "1.5.5",
      "1.6.0-beta.1",  "1.6.0",        "1.10.0",        "2.0.0",        "10.0.0",
      "18446744073709551615.0.0",
  };
  std::vector<SemanticVersion> versions;
  for (const std::string& text : ascending) {
    auto version = parse_semantic_version(text);
    ASSERT_TRUE(version.ok()) << text;
    versions.push_back(std::move(*version));
  }
  // All 625 ordered pairs of the 25 versions are compared, each version with itself included, so
  // an order that is wrong in only one direction is caught.
  for (std::size_t i = 0; i < versions.size(); ++i) {
    for (std::size_t j = 0; j < versions.size(); ++j) {
      SCOPED_TRACE(ascending[i] + " <=> " + ascending[j]);
      EXPECT_EQ(versions[i] <=> versions[j], i <=> j);
      // "rc.1" and "rc.1+b" are different here, so equality has to take in the build as the order
      // does.
      EXPECT_EQ(versions[i] == versions[j], i == j);
    }
  }
}

// Ties the product's own version constant to the parser: a malformed one, or one with a
// pre-release or build part, fails here.
TEST(SemanticVersionOrder, BuiltInVersionParsesAsAStableRelease) {
  const auto version = parse_semantic_version(app::kVersion);
  ASSERT_TRUE(version.ok()) << version.error().message;
  EXPECT_TRUE(version->pre_release.empty());
  EXPECT_TRUE(version->build.empty());
}

}  // namespace
}  // namespace vaskel::platform
