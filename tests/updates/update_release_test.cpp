// Reading the endpoint's release record strictly, and writing it for the
// page.
#include "updates/update_release.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel::updates {
namespace {

// Checks how a response body becomes an UpdateRelease and how a release is written back as JSON.
// Reading is strict about the known keys, which must have the right type and appear at most once,
// and tolerant of unknown ones. Only the availability may be left out; when present it must be a
// boolean, but its value is dropped and the result is false. The content is not judged at this
// stage, so an empty version or "u" as an address passes and is left to validation. Text that is
// not JSON fails with the parser's message, other refusals with a reason of the reader's own.
TEST(ReadUpdateRelease, ReadsTheRecordAndNeverBelievesItsAvailability) {
  struct Case {
    std::string body;
    UpdateRelease release;
  };
  const Case cases[] = {
      {R"({"version":"1.6.0","notes":"n","downloadUrl":"u","available":true})",
       {"1.6.0", "n", "u", false}},
      {R"({"version":"1.6.0","notes":"n","downloadUrl":"u","available":false})",
       {"1.6.0", "n", "u", false}},
      {R"({"version":"1.6.0","notes":"n","downloadUrl":"u"})", {"1.6.0", "n", "u", false}},
      {R"({"downloadUrl":"u","available":true,"notes":"n","version":"2.0.0"})",
       {"2.0.0", "n", "u", false}},
      // White space around the value, escapes, unknown keys of any shape,
      // also given twice, and keys that differ only in letter case.
      {" \r\n\t{\"version\":\"1.6.0\",\"notes\":\"Nov\\u00e9\\nfunkcie \\\"x\\\"\",\"downloadUrl\":"
       "\"u\",\"extra\":{\"a\":[1,{\"b\":null}],\"c\":2.5},\"extra\":[],\"Version\":7} \n",
       {"1.6.0", "Nové\nfunkcie \"x\"", "u", false}},
      {R"({"version":"","notes":"","downloadUrl":""})", {"", "", "", false}},
      // Nested values of ignored keys are never built up.
      {"{\"deep\":" + std::string(20000, '[') + std::string(20000, ']') +
           R"(,"version":"1.6.0","notes":"n","downloadUrl":"u"})",
       {"1.6.0", "n", "u", false}},
  };
  for (const Case& c : cases) {
    // The deeply nested body is over 40000 bytes long, so the trace shows just its start. Shorter
    // bodies appear whole.
    SCOPED_TRACE(c.body.substr(0, 120));
    const auto release = read_update_release(c.body);
    ASSERT_TRUE(release.ok()) << release.error().message;
    EXPECT_EQ(*release, c.release);
  }
}

TEST(ReadUpdateRelease, RefusesAnythingButOneRecord) {
  struct Case {
    std::string body;
    std::string reason;
  };
  // Keys are case-sensitive, so "Version" leaves `version` missing. A repeated `available` is
  // refused even when both values agree, and a null one is not the same as an absent one. An array
  // with the right strings in the right order is still no record.
  const Case cases[] = {
      {R"({"notes":"n","downloadUrl":"u"})", "missing field `version`"},
      {R"({"version":"1.6.0","downloadUrl":"u"})", "missing field `notes`"},
      {R"({"version":"1.6.0","notes":"n"})", "missing field `downloadUrl`"},
      {R"({"Version":"1.6.0","notes":"n","downloadUrl":"u"})", "missing field `version`"},
      {R"({"version":"1.6.0","notes":"n","downloadUrl":"u","version":"1.7.0"})",
       "duplicate field `version`"},
      {R"({"available":false,"version":"1.6.0","notes":"n","downloadUrl":"u","available":false})",
       "duplicate field `available`"},
      {R"({"version":160,"notes":"n","downloadUrl":"u"})",
       "invalid type: integer `160`, expected a string"},
      {R"({"version":"1.6.0","notes":null,"downloadUrl":"u"})",
       "invalid type: null, expected a string"},
      {R"({"version":"1.6.0","notes":["n"],"downloadUrl":"u"})",
       "invalid type: sequence, expected a string"},
      {R"({"version":"1.6.0","notes":"n","downloadUrl":{"href":"u"}})",
       "invalid type: map, expected a string"},
      {R"({"version":"1.6.0","notes":"n","downloadUrl":"u","available":null})",
       "invalid type: null, expected a boolean"},
      {R"({"version":"1.6.0","notes":"n","downloadUrl":"u","available":"true"})",
       "invalid type: string \"true\", expected a boolean"},
      {R"({"version":"1.6.0","notes":"n","downloadUrl":"u","available":1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"version":"1.6.0","notes":"n","downloadUrl":"u","available":{}})",
       "invalid type: map, expected a boolean"},
      {"[\"1.6.0\",\"n\",\"u\"]", "invalid type: sequence, expected struct UpdateRelease"},
      {"null", "invalid type: null, expected struct UpdateRelease"},
      {"\"1.6.0\"", "invalid type: string \"1.6.0\", expected struct UpdateRelease"},
      {"\xEF\xBB\xBF{\"version\":\"1.6.0\",\"notes\":\"n\",\"downloadUrl\":\"u\"}",
       "the body begins with a byte-order mark"},
      {std::string(R"({"version":"1.6.0","notes":"n","downloadUrl":"u"})") + '\0',
       "the body holds a NUL byte"},
      {std::string(R"({"version":"1.6.0","notes":"n","downloadUrl":"u"})") + '\0' + "<html>",
       "the body holds a NUL byte"},
  };
  // The cases with a NUL are built as std::string plus a character, because constructing from a
  // plain literal would stop at the NUL and leave a valid record. A byte-order mark or NUL gets
  // its own reason in place of a parser message, even where the rest of the body is a complete
  // record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto release = read_update_release(c.body);
    ASSERT_FALSE(release.ok());
    EXPECT_EQ(release.error().message, c.reason);
  }
}

TEST(ReadUpdateRelease, RefusesTextThatIsNotExactlyOneJsonValue) {
  // A valid record on its own, so the cases that append to it can fail only because of what
  // follows.
  const std::string record = R"({"version":"1.6.0","notes":"n","downloadUrl":"u"})";
  // Besides trailing text, this covers a trailing comma, a comment, single quotes and a missing
  // brace. The byte \xC3 opens a two-byte UTF-8 sequence, but a quote follows it, so the string is
  // not valid UTF-8.
  const std::string bodies[] = {
      "",
      "   ",
      "<html><body>Not found</body></html>",
      record + record,
      record + "\n" + record,
      record + " x",
      record + ",",
      "{\"version\":\"1.6.0\",\"notes\":\"n\",\"downloadUrl\":\"u\",}",
      "{\"version\":\"1.6.0\",\"notes\":\"n\",\"downloadUrl\":\"u\"} // latest",
      "{\"version\":\"1.6.0\",\"notes\":\"\xC3\",\"downloadUrl\":\"u\"}",
      "{\"version\":\"1.6.0\",\"notes\":\"n\",\"downloadUrl\":\"u\"",
      "{'version':'1.6.0','notes':'n','downloadUrl':'u'}",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    const auto release = read_update_release(body);
    ASSERT_FALSE(release.ok());
    // Only the start is compared, since the rest is the JSON library's error number and its
    // description of the position.
    EXPECT_TRUE(release.error().message.starts_with("[json.exception.parse_error."))
        << release.error().message;
  }
}

TEST(UpdateReleaseJson, WritesTheFourFieldsCompactlyInOrder) {
  // The writer does not normalise anything: the mixed-case host and the explicit port come out as
  // stored. It also writes the availability as it stands, so reading this text back would not give
  // an equal record, because the reader resets that field to false.
  const UpdateRelease release{"1.6.0+7", "Nové funkcie\n\"rýchlejšie\"",
                              "HTTPS://Download.Vaskel.Example:443/vaskel_1.6.0_amd64.deb", true};
  EXPECT_EQ(compact_json(OrderedJson(release)),
            "{\"version\":\"1.6.0+7\",\"notes\":\"Nové funkcie\\n\\\"rýchlejšie\\\"\","
            "\"downloadUrl\":\"HTTPS://Download.Vaskel.Example:443/vaskel_1.6.0_amd64.deb\","
            "\"available\":true}");
}

}  // namespace
}  // namespace vaskel::updates
