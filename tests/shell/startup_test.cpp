/*
 * Drives start_up with build and shell functions supplied by each test. The successful start runs
 * in the test process and records which threads did the work. The failing ones run in a forked
 * child through in_child, which brings back the exit code and everything written to standard
 * error; the last of them replaces the child with the built program.
 */
#include "shell/startup.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <thread>

#include "shell/product_assets.hpp"
#include "support/test_commands.hpp"

namespace vaskel::shell {
namespace {

struct ChildOutcome {
  int exit_code = -1;
  std::string error_output;
};

// Runs `body` in a child process, as start-up's failures end the process.
ChildOutcome in_child(const std::function<void()>& body) {
  int pipe_ends[2];
  EXPECT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Descriptor 2 stays open across execl, so this catches the output of a program started by
    // `body` too.
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[0]);
    body();
    // A body that returns gives code 0, which the tests expecting 101 reject, and the child never
    // goes on into the remaining tests.
    _exit(0);
  }
  // While the parent held a write end of its own, read would never report the end and the loop
  // below would not finish.
  close(pipe_ends[1]);
  ChildOutcome outcome;
  char buffer[4096];
  // Drained before waitpid: a child writing more than the pipe holds would block, and waiting for
  // it first would then never end.
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    outcome.error_output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit code and is reported as -1.
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

ApplicationContext product_context(EmbeddedAssetTable assets) {
  return build_app_context(std::move(assets));
}

// Its line would break the match on the whole error output, so a shell that runs after a failed
// build is noticed.
Result<void> shell_must_not_run(ApplicationContext) {
  std::fputs("the shell ran\n", stderr);
  return {};
}

TEST(StartUp, BuildsTheContextOnAnEightMebibyteThreadThenRunsTheShell) {
  struct Seen {
    std::size_t stack_size = 0;
    std::string thread_name;
    std::string builder_thread;
    bool thread_ended_before_shell = false;
    std::string shell_thread;
    std::string version;
  } seen;
  std::thread::id builder;
  start_up(
      product_assets(),
      [&](EmbeddedAssetTable assets) {
        pthread_attr_t attributes;
        // Fills in the attributes of the running thread, its actual stack size among them; they
        // must be destroyed afterwards.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &seen.stack_size);
        pthread_attr_destroy(&attributes);
        // Linux allows 16 bytes for a thread name with its final zero; "vaskel-context" needs 15.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        seen.thread_name = name;
        seen.builder_thread = testing::thread_label();
        return build_app_context(std::move(assets));
      },
      [&](ApplicationContext context) -> Result<void> {
        seen.shell_thread = testing::thread_label();
        seen.version = context.configuration.version;
        return {};
      });
  EXPECT_EQ(seen.stack_size, 8u * 1024 * 1024);
  EXPECT_EQ(seen.thread_name, "vaskel-context");
  EXPECT_NE(seen.builder_thread, testing::thread_label());
  EXPECT_EQ(seen.shell_thread, testing::thread_label());
  EXPECT_EQ(seen.version, "1.5.4");
}

TEST(StartUp, EndsWithCode101AndOneLineWhenTheContextFails) {
  const ChildOutcome outcome = in_child([] {
    start_up(
        product_assets(),
        [](EmbeddedAssetTable assets) { return build_app_context(std::move(assets), "1.5"); },
        shell_must_not_run);
  });
  EXPECT_EQ(outcome.exit_code, 101);
  // regex_match must cover the whole output. The open part, [^\n]+, accepts any wording of the
  // reason but no second line.
  EXPECT_TRUE(std::regex_match(
      outcome.error_output,
      std::regex("Vaskel: the generated application context failed during creation: "
                 "the version \"1\\.5\" is not a semantic version: [^\n]+\n")))
      << outcome.error_output;
}

TEST(StartUp, EndsWithCode101WhenTheShellCannotRun) {
  const ChildOutcome outcome = in_child([] {
    start_up(product_assets(), product_context,
             [](ApplicationContext) -> Result<void> { return fail("cannot open the display"); });
  });
  EXPECT_EQ(outcome.exit_code, 101);
  EXPECT_EQ(outcome.error_output, "Vaskel: error while running Vaskel: cannot open the display\n");
}

// The program itself, without a display: the shell cannot start.
TEST(StartUp, TheProgramEndsWithCode101WithoutADisplay) {
  const char* build = std::getenv("VASKEL_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string program = std::string(build) + "/vaskel";
  const ChildOutcome outcome = in_child([&] {
    // Both are removed, as GTK could open a display through either; only the child's environment
    // changes.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execl(program.c_str(), program.c_str(), nullptr);
    _exit(127);
  });
  EXPECT_EQ(outcome.exit_code, 101);
  EXPECT_EQ(outcome.error_output, "Vaskel: error while running Vaskel: cannot open the display\n");
}

}  // namespace
}  // namespace vaskel::shell
