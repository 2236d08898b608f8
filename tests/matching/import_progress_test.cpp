/*
 * Feeds progress reports to a ProgressReporter on a hand-set clock and collects the JSON texts it
 * passes to its callback, so the throttling is checked without real waiting. Most cases are rows
 * of a table run through one helper, which sets the clock, reports, and returns what was sent. The
 * later tests build their own reporter to look at the times of sending, a callback that throws,
 * and the sink. Expected messages are compared as whole strings, so key order and spacing count
 * too.
 */
#include "matching/import_progress.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_clock.hpp"

namespace vaskel::matching {
namespace {

using namespace std::chrono_literals;
using Stage = ProgressStage;
using testing::FakeClock;

struct Report {
  FakeClock::Duration at;  // since the reporter was made
  Stage stage;
  // Both counts default to zero, so a row such as {50ms, Stage::Preparing} is a report of an
  // uncounted stage.
  std::uint64_t completed = 0;
  std::uint64_t total = 0;
};

// The messages sent for `reports`, made one after the other at their times.
std::vector<std::string> sent_for(const std::vector<Report>& reports) {
  // The clock and the list are declared before the reporter, so they outlive it; its callback
  // holds the list by reference.
  FakeClock clock;
  std::vector<std::string> sent;
  ProgressReporter reporter([&](std::string message) { sent.push_back(std::move(message)); }, clock);
  for (const Report& report : reports) {
    // The time must be set before the report, because the reporter compares it with the time of
    // its last message. It is absolute, so a case can also move the clock backwards, as from 1s to
    // 500ms.
    clock.set(report.at);
    reporter.report_progress(report.stage, report.completed, report.total);
  }
  return sent;
}

std::string message(std::string_view stage, std::uint64_t completed, std::uint64_t total) {
  // The stage is inserted without escaping, so it must be a plain name with no quotes or
  // backslashes.
  return R"({"stage":")" + std::string(stage) + R"(","completed":)" + std::to_string(completed) +
         R"(,"total":)" + std::to_string(total) + "}";
}

TEST(ProgressReporter, DropsReportsOfOneStageWithinTheIntervalUnlessTheyCompleteIt) {
  struct Case {
    const char* name;
    std::vector<Report> reports;
    std::vector<std::string> sent;
  };
  // Each row holds the full list of expected messages, so one too many fails as surely as one
  // missing. In the row with reports at 0, 100, 200 and 300 ms, 200 goes out because it is 200 ms
  // after the message at 0, and 300 is dropped because it is only 100 ms after the one at 200.
  // Were the interval measured from dropped reports, every gap would be 100 ms and only the first
  // would go out.
  const Case cases[] = {
      {"the first report goes out at once; an uncounted repeat waits its turn",
       {{0ms, Stage::Preparing}, {50ms, Stage::Preparing}, {130ms, Stage::Preparing}},
       {message("preparing", 0, 0), message("preparing", 0, 0)}},
      {"the final count goes out however soon it comes",
       {{0ms, Stage::Matching, 4, 5}, {10ms, Stage::Matching, 5, 5}},
       {message("matching", 4, 5), message("matching", 5, 5)}},
      {"so does a repeated final count",
       {{0ms, Stage::Matching, 5, 5}, {10ms, Stage::Matching, 5, 5}},
       {message("matching", 5, 5), message("matching", 5, 5)}},
      {"a completed count of an uncounted stage is not final",
       {{0ms, Stage::Scanning, 0, 0}, {10ms, Stage::Scanning, 3, 0}},
       {message("scanning", 0, 0)}},
      {"a change of stage goes out however soon it comes",
       {{0ms, Stage::Scanning, 1, 9}, {1ms, Stage::Indexing}, {2ms, Stage::Matching, 0, 3}},
       {message("scanning", 1, 9), message("indexing", 0, 0), message("matching", 0, 3)}},
      {"the interval is 120 ms to the nanosecond",
       {{0ms, Stage::Metadata, 0, 4}, {120ms - 1ns, Stage::Metadata, 1, 4}, {120ms, Stage::Metadata, 2, 4}},
       {message("metadata", 0, 4), message("metadata", 2, 4)}},
      {"the interval runs from the last message, not from the last report dropped",
       {{0ms, Stage::Matching, 0, 9}, {100ms, Stage::Matching, 1, 9}, {200ms, Stage::Matching, 2, 9},
        {300ms, Stage::Matching, 3, 9}},
       {message("matching", 0, 9), message("matching", 2, 9)}},
      {"a clock that reads earlier than the last message means no time has passed",
       {{1s, Stage::Scanning, 0, 9}, {500ms, Stage::Scanning, 1, 9}},
       {message("scanning", 0, 9)}},
      {"a stage may come back after another one",
       {{0ms, Stage::Preparing}, {1ms, Stage::Scanning, 0, 0}, {2ms, Stage::Preparing}},
       {message("preparing", 0, 0), message("scanning", 0, 0), message("preparing", 0, 0)}},
      {"counts are written in full",
       {{0ms, Stage::Results, 18446744073709551615u, 18446744073709551615u}},
       {message("results", 18446744073709551615u, 18446744073709551615u)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sent_for(c.reports), c.sent);
  }
}

TEST(ProgressReporter, AStreamOfReportsOfOneStageSendsOneMessageEveryIntervalOrSo) {
  std::vector<Report> reports;
  for (int i = 0; i <= 100; ++i) reports.push_back({i * 10ms, Stage::Scanning, 0, 0});
  // Sent at 0, 120, 240, ..., 960 ms: nine messages in one second of reports.
  EXPECT_EQ(sent_for(reports), std::vector<std::string>(9, message("scanning", 0, 0)));

  FakeClock clock;
  std::vector<FakeClock::TimePoint> sent_at;
  // The clock moves only between reports, so the time read here is that of the report that caused
  // the message.
  ProgressReporter reporter([&](std::string) { sent_at.push_back(clock.now()); }, clock);
  // Steps of 7 ms do not divide 120 ms: the first report late enough after a message is the 18th,
  // at 126 ms. The total of 5000 is never reached, so no final count cuts an interval short.
  for (int i = 0; i <= 1000; ++i) {
    clock.set(i * 7ms);
    reporter.report_progress(Stage::Scanning, i, 5000);
  }
  ASSERT_GT(sent_at.size(), 50u);
  for (std::size_t i = 1; i < sent_at.size(); ++i) {
    EXPECT_GE(sent_at[i] - sent_at[i - 1], kProgressInterval);
    // A gap can exceed the interval by less than one 7 ms step, or a report that was due has been
    // dropped.
    EXPECT_LT(sent_at[i] - sent_at[i - 1], kProgressInterval + 7ms);
  }
}

TEST(ProgressReporter, AMessageThatCannotBeSentIsLostButCountsAsSent) {
  FakeClock clock;
  std::vector<std::string> sent;
  // Captured by reference, so clearing it later lets the same callback accept messages.
  bool refuse = true;
  ProgressReporter reporter(
      [&](std::string message) {
        // Nothing in the test catches this, so it passes only if report_progress keeps the
        // exception from its caller.
        if (refuse) throw std::runtime_error("the page is gone");
        sent.push_back(std::move(message));
      },
      clock);
  reporter.report_progress(Stage::Matching, 1, 9);  // refused
  refuse = false;
  clock.set(50ms);
  reporter.report_progress(Stage::Matching, 2, 9);  // within the interval of the refused one
  clock.set(130ms);
  // 130 ms after the refused message the interval is over, so this is the first text to arrive.
  reporter.report_progress(Stage::Matching, 3, 9);
  EXPECT_EQ(sent, std::vector<std::string>{message("matching", 3, 9)});
}

TEST(ProgressReporter, ItsSinkForwardsEveryReportUnchanged) {
  FakeClock clock;
  std::vector<std::string> sent;
  ProgressReporter reporter([&](std::string message) { sent.push_back(std::move(message)); }, clock);
  // The clock stays at its start throughout, so the last call gets through by its change of stage
  // and its final count, not by elapsed time.
  const ProgressSink sink = reporter.sink();
  sink(Stage::Indexing, 0, 0);
  sink(Stage::Indexing, 0, 0);  // dropped: the reporter throttles, not the sink
  sink(Stage::Matching, 7, 7);
  EXPECT_EQ(sent, (std::vector<std::string>{message("indexing", 0, 0), message("matching", 7, 7)}));
}

}  // namespace
}  // namespace vaskel::matching
