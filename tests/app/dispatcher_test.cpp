/*
 * Sends calls through dispatch with a small table of commands that succeed, fail or throw, both
 * synchronously and asynchronously, and reads the outcome from an AnswerLog. A call carries a
 * reply that writes to the log, possibly from the host's pool, so the tests wait on the log before
 * they look. The rule behind most checks is that a call gets exactly one answer, whatever its body
 * does. The last test looks at the product's own table instead.
 */
#include "app/dispatcher.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/command_table.hpp"
#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

using nlohmann::json;
using testing::AnswerLog;
using testing::RecordedAnswer;
using testing::TestHost;

const Command kTable[] = {
    {"inspect_engine_media", CommandMode::Sync, [](Arguments&) -> Answer { return OrderedJson(1); }},
    {"fails", CommandMode::Sync,
     [](Arguments&) -> Answer {
       // Holds a non-ASCII letter, quotes, a newline and a tab, so a slip in escaping on the way
       // to the caller would show.
       return fail("Cannot open /media/ü/m.db in read-only mode: \"locked\"\n\ttab");
     }},
    {"throws_sync", CommandMode::Sync,
     [](Arguments&) -> Answer { throw std::runtime_error("boom"); }},
    {"throws_async", CommandMode::Async,
     [](Arguments&) -> Answer { throw std::runtime_error("boom"); }},
    {"fails_async", CommandMode::Async, [](Arguments&) -> Answer { return fail("late"); }},
    {"answers_async", CommandMode::Async,
     [](Arguments&) -> Answer { return OrderedJson{{"b", 1}, {"a", 2}}; }},
};

RecordedAnswer run(const std::string& name, json args = json::object()) {
  TestHost host;
  AnswerLog log;
  dispatch(kTable, host, TestHost::call(name, std::move(args), log));
  // Blocks until the answer is there, which an asynchronous command may give after dispatch has
  // returned.
  return log.wait_for(1).front();
}

// Case, surrounding spaces and a mere prefix all count as different names. The empty name is
// refused with the same sentence, which then has two spaces in a row.
TEST(Dispatcher, MatchesNamesExactly) {
  struct Case {
    std::string name;
    bool found;
  };
  const Case cases[] = {{"inspect_engine_media", true},  {"Inspect_engine_media", false},
                        {"inspect_engine_media ", false}, {" inspect_engine_media", false},
                        {"inspect_engine", false},        {"INSPECT_ENGINE_MEDIA", false},
                        {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.name + "'");
    const RecordedAnswer answer = run(c.name);
    EXPECT_EQ(answer.resolved, c.found);
    if (!c.found) {
      EXPECT_EQ(answer.json, compact_json(OrderedJson("Command " + c.name + " not found")));
    }
  }
}

TEST(Dispatcher, BodyMessagesReachTheCallerUnchanged) {
  const RecordedAnswer answer = run("fails");
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(json::parse(answer.json).get<std::string>(),
            "Cannot open /media/ü/m.db in read-only mode: \"locked\"\n\ttab");
  const RecordedAnswer late = run("fails_async");
  EXPECT_EQ(late.json, R"("late")");
}

TEST(Dispatcher, ResultsKeepTheirFieldOrder) {
  const RecordedAnswer answer = run("answers_async");
  EXPECT_TRUE(answer.resolved);
  // b stands before a on purpose: a JSON type that sorts its keys would swap them.
  EXPECT_EQ(answer.json, R"({"b":1,"a":2})");
}

TEST(Dispatcher, ABodyThatThrowsIsAnsweredOnce) {
  for (const std::string name : {"throws_sync", "throws_async"}) {
    SCOPED_TRACE(name);
    // Lives outside the host's scope, since tasks may write to it until the host has joined its
    // pool.
    AnswerLog log;
    {
      TestHost host;
      dispatch(kTable, host, TestHost::call(name, json::object(), log));
      log.wait_for(1);
    }  // the host joins its pool: every task has finished
    // With the pool finished nothing more can arrive, so a second answer would already be counted
    // here.
    const auto answers = log.wait_for(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].resolved);
    EXPECT_EQ(json::parse(answers[0].json).get<std::string>(),
              "Command " + name + " failed unexpectedly: boom");
  }
}

TEST(Reply, AnswersOnceAndRejectsWhenDroppedUnanswered) {
  AnswerLog log;
  {
    // The first resolve settles the call. The later reject and resolve, and the end of the scope,
    // add nothing.
    Call call = TestHost::call("x", json::object(), log);
    call.reply.resolve("1");
    call.reply.reject("ignored");
    call.reply.resolve("2");
  }
  { Call dropped = TestHost::call("y", json::object(), log); }
  const auto answers = log.wait_for(2);
  // One answer for each call: the second comes from the reply that was destroyed unused.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].resolved);
  EXPECT_EQ(answers[0].json, "1");
  EXPECT_FALSE(answers[1].resolved);
  EXPECT_EQ(answers[1].json, R"("internal error: the call was not answered")");
}

TEST(CommandTable, NamesAreUnique) {
  const auto table = command_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Compares each pair once. Commands are found by exact name, so two sharing one could not both
    // be reached.
    for (std::size_t j = i + 1; j < table.size(); ++j) EXPECT_NE(table[i].name, table[j].name);
  }
}

}  // namespace
}  // namespace vaskel::app
