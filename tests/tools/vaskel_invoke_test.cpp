// The command-line tool, run as a process exactly as scripts and tests use it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/product.hpp"
#include "support/engine_library.hpp"
#include "support/recording_program.hpp"
#include "support/shared_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

using vaskel::testing::EngineLibrary;
using vaskel::testing::EngineSchema;
using vaskel::testing::RecordingProgram;
using vaskel::testing::TempDir;

struct ToolRun {
  int exit_code = -1;
  std::string out;
};

// Quotes `text` as one word for the shell.
std::string quoted(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// Runs vaskel-invoke with `arguments` (already quoted for the shell), after
// the environment assignments `environment` (quoted too).
ToolRun invoke(const std::string& arguments, const std::string& environment = "") {
  const char* build = std::getenv("VASKEL_BUILD_DIR");
  const std::string command = environment + " " + std::string(build ? build : ".") +
                              "/vaskel-invoke " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun run;
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.out += buffer.data();
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(VaskelInvoke, AnswersUnknownCommandsAsNotFound) {
  const ToolRun run = invoke("no_such_command");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "\"Command no_such_command not found\"\n");
}

TEST(VaskelInvoke, RefusesAUsageError) {
  EXPECT_EQ(invoke("").exit_code, 2);
  EXPECT_EQ(invoke("x '{not json'").exit_code, 2);
  EXPECT_EQ(invoke("x --dialog-answer").exit_code, 2);
}

TEST(VaskelInvoke, AnswersDialogsFromTheCommandLine) {
  TempDir dir;
  const ToolRun chosen =
      invoke("pick_engine_media '{\"language\":\"de\"}' --dialog-answer " + quoted(dir.path().string()));
  EXPECT_EQ(chosen.exit_code, 0);
  EXPECT_EQ(chosen.out, "\"" + dir.path().string() + "\"\n");
  const ToolRun cancelled = invoke("pick_engine_media '{\"language\":\"de\"}'");
  EXPECT_EQ(cancelled.exit_code, 0);
  EXPECT_EQ(cancelled.out, "null\n");
}

TEST(VaskelInvoke, OpensExternalPagesWithXdgOpen) {
  RecordingProgram xdg_open("xdg-open");
  const ToolRun run =
      invoke("open_external_page '{\"page\":\"product\"}'", "PATH=" + quoted(xdg_open.path_with_program()));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "null\n");
  const std::vector<std::vector<std::string>> expected = {{std::string(vaskel::app::kProductWebsite)}};
  EXPECT_EQ(xdg_open.runs(1), expected);
}

TEST(VaskelInvoke, ReportsAnOpenerThatCannotBeStarted) {
  TempDir empty;
  const ToolRun run =
      invoke("open_external_page '{\"page\":\"author\"}'", "PATH=" + quoted(empty.path().string()));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out,
            "\"Cannot open the author website: Failed to execute child process "
            "\xE2\x80\x9Cxdg-open\xE2\x80\x9D (No such file or directory)\"\n");
}

TEST(VaskelInvoke, ReadsTheInstallationLanguageBelowTheXdgDataHome) {
  TempDir data;
  const auto folder = data.path() / vaskel::app::kApplicationIdentifier;
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "installer-language.txt") << "SK\n";
  const ToolRun run =
      invoke("get_installation_language", "XDG_DATA_HOME=" + quoted(data.path().string()));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "\"sk\"\n");
  const ToolRun elsewhere = invoke("get_installation_language",
                                   "XDG_DATA_HOME=" + quoted((data.path() / "other").string()));
  EXPECT_EQ(elsewhere.out, "null\n");
}

TEST(VaskelInvoke, InspectsALibraryAsThePageWould) {
  VASKEL_REQUIRE_SHARED_FIXTURES();
  EngineLibrary library(EngineSchema::V3_0_2);
  const auto track = library.add_track({.title = "One", .path = "Music/one.mp3"});
  library.add_entries(library.add_playlist("Warm-up"), {track});
  library.close();
  const std::string args = "{\"root\": \"" + library.root().string() + "\"}";
  const ToolRun run = invoke("inspect_engine_media " + quoted(args));
  EXPECT_EQ(run.exit_code, 0);
  vaskel::testing::TestHost host;
  EXPECT_EQ(run.out, host.invoke("inspect_engine_media", {{"root", library.root().string()}}).json + "\n");
  EXPECT_NE(run.out.find("\"editable\":true"), std::string::npos) << run.out;
}

TEST(VaskelInvoke, DetectsLibrariesUnderTheGivenMediaRoots) {
  EngineLibrary library(EngineSchema::Minimal);
  library.close();
  const std::string root = library.root().string();
  const ToolRun run = invoke("detect_engine_media --media-root " + quoted(root + "/nothing") +
                             " --media-root " + quoted(root));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "[{\"root\":\"" + root + "\",\"libraryPath\":\"" + root +
                         "/Engine Library\",\"databasePath\":\"" + root +
                         "/Engine Library/Database2/m.db\",\"mainDatabasePresent\":true}]\n");
  EXPECT_EQ(invoke("detect_engine_media --media-root").exit_code, 2);
}

// An asynchronous command answers from the tool's pool; the proxy of the
// environment refuses the connection, so nothing leaves the machine.
TEST(VaskelInvoke, AnswersTheUpdateCheckFromItsTask) {
  const std::string offline = "https_proxy=http://127.0.0.1:1 no_proxy= NO_PROXY=";
  for (const std::string command : {"check_for_updates", "open_update_download"}) {
    SCOPED_TRACE(command);
    const ToolRun run = invoke(command, offline);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "\"Update check is temporarily unavailable. Try again later.\"\n");
  }
}

}  // namespace
