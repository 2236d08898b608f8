// The loopback test bridge's update stub: its option text, and the two
// update commands of the stubbed table through the real dispatcher, with
// the product's validation and a recording browser.
#include "tools/update_stub.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_table.hpp"
#include "app/dispatcher.hpp"
#include "support/test_host.hpp"
#include "updates/update_settings.hpp"

namespace vaskel::tools {
namespace {

using Kind = UpdateStub::Kind;

TEST(UpdateStub, ReadsItsOption) {
  struct Case {
    std::string text;
    std::optional<UpdateStub> stub;
  };
  // The first two colons split the text into kind, version and notes, and whatever follows stays
  // in the notes, so "available:2.0.0:Note: colons stay" keeps its third colon. The notes may be
  // empty but the colon before them is required, the version may not be empty, and the two bare
  // words must match exactly, in case and without a trailing space.
  const Case cases[] = {
      {"current", UpdateStub{Kind::Current, "", ""}},
      {"offline", UpdateStub{Kind::Offline, "", ""}},
      {"available:1.6.0:Faster matching", UpdateStub{Kind::Available, "1.6.0", "Faster matching"}},
      {"available:1.6.0:Line one\nLine two", UpdateStub{Kind::Available, "1.6.0", "Line one\nLine two"}},
      {"available:2.0.0:Note: colons stay", UpdateStub{Kind::Available, "2.0.0", "Note: colons stay"}},
      {"available:1.6.0:", UpdateStub{Kind::Available, "1.6.0", ""}},
      {"", std::nullopt},
      {"available", std::nullopt},
      {"available:1.6.0", std::nullopt},
      {"available::notes", std::nullopt},
      {"Current", std::nullopt},
      {"current ", std::nullopt},
      {"online", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_update_stub(c.text), c.stub);
  }
}

struct Answers {
  testing::RecordedAnswer check;
  testing::RecordedAnswer download;
  std::vector<std::string> opened;
};

// Both commands share one host, so its list of opened addresses covers the two runs, while each
// gets a log of its own, so that the first answer in it belongs to that command.
Answers run_both(const std::vector<app::Command>& table) {
  testing::TestHost host;
  Answers answers;
  for (const std::string command : {"check_for_updates", "open_update_download"}) {
    testing::AnswerLog log;
    // The answer may arrive after dispatch has returned, so the next line waits for it; the log
    // has to live until then, because the call writes into it.
    app::dispatch(table, host, testing::TestHost::call(command, nlohmann::json::object(), log));
    (command == "check_for_updates" ? answers.check : answers.download) = log.wait_for(1).front();
  }
  answers.opened = host.opened_urls();
  return answers;
}

std::string installer(const std::string& version) {
  return "https://" + std::string(updates::kDownloadHost) + "/vaskel_" + version +
         std::string(updates::kDownloadEnding);
}

// Builds the expected JSON text by hand, with the keys in the order the command answers. The notes
// go in as they are, so the caller passes them already escaped: a line break comes as a backslash
// and an n.
std::string record(const std::string& version, const std::string& notes, bool available) {
  return R"({"version":")" + version + R"(","notes":")" + notes + R"(","downloadUrl":")" +
         installer(version) + R"(","available":)" + (available ? "true" : "false") + "}";
}

TEST(UpdateStub, AnswersTheUpdateCommandsAsTheEndpointWould) {
  const std::string kUnavailable = "\"Update check is temporarily unavailable. Try again later.\"";
  const std::string kNoNewer = "\"No newer stable release is available.\"";
  struct Case {
    std::string name;
    UpdateStub stub;
    testing::RecordedAnswer check;
    testing::RecordedAnswer download;
    std::vector<std::string> opened;
  };
  // The cases turn on the running version, 1.5.4: 1.6.0 is newer and its installer is opened,
  // while 1.0.0 still resolves the check, with "available" false, and has its download refused.
  // 1.6, with two parts, is rejected by both commands.
  const Case cases[] = {
      {"a newer release, opened by the recording browser",
       {Kind::Available, "1.6.0", "Faster\nmatching"},
       {true, record("1.6.0", "Faster\\nmatching", true)},
       {true, "null"},
       {installer("1.6.0")}},
      {"the running version",
       {Kind::Current, "", ""},
       {true, record("1.5.4", "", false)},
       {false, kNoNewer},
       {}},
      {"an older release is no update",
       {Kind::Available, "1.0.0", "Old"},
       {true, record("1.0.0", "Old", false)},
       {false, kNoNewer},
       {}},
      {"a version the validation refuses",
       {Kind::Available, "1.6", "x"},
       {false, "\"Invalid release version.\""},
       {false, "\"Invalid release version.\""},
       {}},
      {"no connection", {Kind::Offline, "", ""}, {false, kUnavailable}, {false, kUnavailable}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answers answers = run_both(with_update_stub(app::command_table(), c.stub));
    EXPECT_EQ(answers.check.resolved, c.check.resolved);
    EXPECT_EQ(answers.check.json, c.check.json);
    EXPECT_EQ(answers.download.resolved, c.download.resolved);
    EXPECT_EQ(answers.download.json, c.download.json);
    // An empty list here shows that a refused download opened nothing.
    EXPECT_EQ(answers.opened, c.opened);
  }
}

TEST(UpdateStub, LeavesEveryOtherCommandAsItIs) {
  const auto product = app::command_table();
  const auto stubbed = with_update_stub(product, {Kind::Current, "", ""});
  // The loop indexes both tables by the same position, so a difference in size has to stop the
  // test.
  ASSERT_EQ(stubbed.size(), product.size());
  for (std::size_t i = 0; i < product.size(); ++i) {
    SCOPED_TRACE(std::string(product[i].name));
    EXPECT_EQ(stubbed[i].name, product[i].name);
    EXPECT_EQ(stubbed[i].mode, product[i].mode);
    const bool update = product[i].name == "check_for_updates" || product[i].name == "open_update_download";
    // Whether the two functions are equal must agree with the kind of command: replaced for the
    // two update commands, the product's own for the rest.
    EXPECT_EQ(stubbed[i].run == product[i].run, !update);
  }
}

}  // namespace
}  // namespace vaskel::tools
