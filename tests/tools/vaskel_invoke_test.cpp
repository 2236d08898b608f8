// The command-line tool, run as a process exactly as scripts and tests use it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct ToolRun {
  int exit_code = -1;
  std::string out;
};

// Runs vaskel-invoke with `arguments` (already quoted for the shell).
ToolRun invoke(const std::string& arguments) {
  const char* build = std::getenv("VASKEL_BUILD_DIR");
  const std::string command = std::string(build ? build : ".") + "/vaskel-invoke " + arguments + " 2>/dev/null";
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

}  // namespace
