/*
 * Fixes the JSON text exchanged with the page in both directions. Incoming text without a usable
 * id is dropped, since no answer could be addressed; with an id, a bad command name or bad
 * arguments still give a call, which carries its refusal. Outgoing replies, channel messages and
 * events are compared as exact text, so the order of their keys counts too.
 */
#include "app/page_wire.hpp"
#include "common/bounded_json.hpp"

#include <gtest/gtest.h>

namespace vaskel::app {
namespace {

using nlohmann::json;

TEST(ReadPageCall, TakesIdCommandAndArgumentsOrSaysWhyTheCallCannotRun) {
  struct Case {
    std::string text;
    std::uint64_t id;
    std::string command;
    json args;
    std::optional<std::string> refusal;
  };
  // The largest id is 2^64 - 1, the top of std::uint64_t, and must come through without rounding.
  // Absent args become an empty object, but an explicit null is refused. A refused call keeps what
  // could be read: id 4 still has its command x, with empty args in place of the array.
  const Case cases[] = {
      {R"({"id":7,"cmd":"inspect_engine_media","args":{"root":"/media/a"}})", 7,
       "inspect_engine_media", {{"root", "/media/a"}}, std::nullopt},
      {R"({"id":1,"cmd":"detect_engine_media"})", 1, "detect_engine_media", json::object(),
       std::nullopt},
      {R"({"id":18446744073709551615,"cmd":"x","args":{}})", 18446744073709551615u, "x",
       json::object(), std::nullopt},
      {R"({"id":2,"args":{}})", 2, "", json::object(),
       "The page sent a call without a command name."},
      {R"({"id":3,"cmd":5})", 3, "", json::object(),
       "The page sent a call without a command name."},
      {R"({"id":4,"cmd":"x","args":[1]})", 4, "x", json::object(),
       "The arguments of x are not an object."},
      {R"({"id":5,"cmd":"x","args":null})", 5, "x", json::object(),
       "The arguments of x are not an object."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto call = read_page_call(c.text);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->id, c.id);
    EXPECT_EQ(call->command, c.command);
    EXPECT_EQ(call->args, c.args);
    EXPECT_EQ(call->refusal, c.refusal);
  }
}

TEST(ReadPageCall, DropsTextWithoutAnIdToAnswer) {
  // An id has to be a non-negative integer, so -1, 1.5 and the text "1" all fail. The last text
  // lacks its closing brace.
  const std::string texts[] = {
      "",         "not json", "[1,2]", R"("text")", R"({"cmd":"x"})", R"({"id":-1,"cmd":"x"})",
      R"({"id":1.5,"cmd":"x"})", R"({"id":"1","cmd":"x"})", R"({"id":1,"cmd":"x")",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_page_call(text).has_value());
  }
}

// Copying or writing a value recurses once per level, so a call nested
// deeper than the bound is dropped before any of it is built.
TEST(ReadPageCall, DropsACallNestedTooDeep) {
  // The call object and args are two levels already, so depth - 2 arrays reach the depth asked
  // for: 5 gives two objects around three arrays.
  const auto call_nesting = [](std::size_t depth) {
    return R"({"id":1,"cmd":"x","args":{"a":)" + std::string(depth - 2, '[') +
           std::string(depth - 2, ']') + "}}";
  };
  EXPECT_TRUE(read_page_call(call_nesting(kJsonNestingLimit)).has_value());
  EXPECT_FALSE(read_page_call(call_nesting(kJsonNestingLimit + 1)).has_value());
  EXPECT_FALSE(read_page_call(call_nesting(200'000)).has_value());
}

TEST(ChannelReferenceId, ReadsOnlyTheChannelReferenceForm) {
  struct Case {
    json reference;
    std::optional<std::string> id;
  };
  // The id must be text inside an object under this one key. Further keys do no harm, but the bare
  // id or an array holding the key's name does not count.
  const Case cases[] = {
      {{{"__vaskelChannel", "12.34:5"}}, "12.34:5"},
      {{{"__vaskelChannel", "a"}, {"other", 1}}, "a"},
      {{{"__vaskelChannel", 5}}, std::nullopt},
      {{{"channel", "a"}}, std::nullopt},
      {"12.34:5", std::nullopt},
      {nullptr, std::nullopt},
      {json::array({"__vaskelChannel"}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference.dump());
    EXPECT_EQ(channel_reference_id(c.reference), c.id);
  }
}

TEST(DownMessages, WrapTheBackendsJsonInTheWireForms) {
  // The payload is JSON text already and goes in as it stands. The flag decides whether it is
  // placed under "value" or "error".
  EXPECT_EQ(reply_message(3, true, R"({"a":[1,2]})"),
            R"({"kind":"reply","id":3,"ok":true,"value":{"a":[1,2]}})");
  EXPECT_EQ(reply_message(4, true, "null"), R"({"kind":"reply","id":4,"ok":true,"value":null})");
  EXPECT_EQ(reply_message(5, false, R"("No changes were committed.")"),
            R"({"kind":"reply","id":5,"ok":false,"error":"No changes were committed."})");
  EXPECT_EQ(channel_message("9.9:2", R"({"stage":"matching"})"),
            R"({"kind":"channel","channel":"9.9:2","message":{"stage":"matching"}})");
  EXPECT_EQ(event_message("vaskel://spotify-progress", R"({"loaded":1})"),
            R"({"kind":"event","event":"vaskel://spotify-progress","payload":{"loaded":1}})");
  // Names are outside text: quotes and control characters stay inside the string.
  EXPECT_EQ(channel_message("a\"b\n", "1"),
            R"({"kind":"channel","channel":"a\"b\n","message":1})");
  // Unescaped, the quote and brace in this name would end the string and the object early, and the
  // text would no longer parse.
  EXPECT_TRUE(json::accept(event_message("e\"}", "2")));
}

}  // namespace
}  // namespace vaskel::app
