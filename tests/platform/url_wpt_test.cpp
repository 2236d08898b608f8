// The URL parser against the web-platform-tests URL data: every absolute
// http, https and file case must give the expected parts or fail where the
// data says so; every other case is parsed too (it must not crash) and then
// set aside, since this parser serves only those schemes and no base URLs.
#include "platform/url.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/fixture_files.hpp"

namespace vaskel::platform {
namespace {

using nlohmann::json;

// The scheme a browser would see: after the clean-up of the input, an ASCII
// letter followed by letters, digits, '+', '-' or '.', up to the first ':'.
std::string scheme_of(std::string input) {
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.erase(0, 1);
  std::string scheme;
  for (const char c : input) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c == ':') return scheme;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(other && !scheme.empty())) return "";
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return "";
}

std::string with_prefix(char prefix, const std::optional<std::string>& part) {
  return part && !part->empty() ? prefix + *part : "";
}

void expect_parts(const json& expected, const Url& url) {
  const std::string port = url.port ? std::to_string(*url.port) : "";
  EXPECT_EQ(href(url), expected.at("href").get<std::string>());
  EXPECT_EQ(url.scheme + ':', expected.at("protocol").get<std::string>());
  EXPECT_EQ(url.username, expected.at("username").get<std::string>());
  EXPECT_EQ(url.password, expected.at("password").get<std::string>());
  EXPECT_EQ(url.host, expected.at("hostname").get<std::string>());
  EXPECT_EQ(url.host + (port.empty() ? "" : ":" + port), expected.at("host").get<std::string>());
  EXPECT_EQ(port, expected.at("port").get<std::string>());
  EXPECT_EQ(url.path, expected.at("pathname").get<std::string>());
  EXPECT_EQ(with_prefix('?', url.query), expected.at("search").get<std::string>());
  EXPECT_EQ(with_prefix('#', url.fragment), expected.at("hash").get<std::string>());
}

TEST(UrlWebPlatformTests, AbsoluteWebAndFileCasesGiveTheExpectedParts) {
  std::ifstream file(testing::url_test_data());
  ASSERT_TRUE(file) << "cannot open urltestdata.json";
  const json cases = json::parse(file);

  int kept = 0, kept_failures = 0, with_base = 0, other_schemes = 0;
  for (const json& test : cases) {
    if (test.is_string()) continue;  // a comment line of the data
    const std::string input = test.at("input").get<std::string>();
    SCOPED_TRACE("input: " + input);
    const auto url = parse_url(input);
    if (!test.at("base").is_null()) {
      ++with_base;  // relative references are not supported
      continue;
    }
    const std::string scheme = scheme_of(input);
    if (scheme != "http" && scheme != "https" && scheme != "file") {
      ++other_schemes;
      // Refused, or kept opaque behind its scheme.
      if (url) {
        EXPECT_EQ(url->scheme, scheme);
        EXPECT_EQ(url->host_kind, HostKind::kNone);
      }
      continue;
    }
    ++kept;
    if (test.value("failure", false)) {
      ++kept_failures;
      EXPECT_FALSE(url.ok());
      continue;
    }
    if (!url) {
      ADD_FAILURE() << "refused: " << url.error().message;
      continue;
    }
    expect_parts(test, *url);
  }
  // The counts pin which rows were compared, so that a change of the data or
  // of the filter cannot quietly shrink the test.
  EXPECT_EQ(kept, 334);
  EXPECT_EQ(kept_failures, 158);
  EXPECT_EQ(with_base, 336);
  EXPECT_EQ(other_schemes, 221);
}

}  // namespace
}  // namespace vaskel::platform
