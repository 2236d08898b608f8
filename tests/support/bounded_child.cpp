/*
 * Runs a callback in a forked child and brings its text back through a pipe. The child writes the
 * result and exits, while the parent reads until end of file under one deadline, kills the child
 * if reading ended in another way, and then reaps it. Text is returned only after both end of file
 * and exit status 0.
 */
#include "support/bounded_child.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

namespace vaskel::testing {

namespace {

void write_all(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    written += static_cast<std::size_t>(put);
  }
}

[[noreturn]] void run_child(const std::function<std::string()>& work, int out, std::size_t memory_limit) {
  const rlimit limit{memory_limit, memory_limit};
  ::setrlimit(RLIMIT_AS, &limit);
  try {
    // work() has finished before the first byte is written, so an exception message never follows
    // partial text.
    write_all(out, work());
  } catch (const std::exception& error) {
    write_all(out, std::string("exception: ") + error.what());
  } catch (...) {
    ::_exit(1);
  }
  ::_exit(0);
}

}  // namespace

std::optional<std::string> run_bounded(const std::function<std::string()>& work,
                                       std::chrono::milliseconds time_limit, std::size_t memory_limit) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(pipe_ends[0]);
    // This never returns: the child leaves through _exit, without running the exit handlers it
    // inherited.
    run_child(work, pipe_ends[1], memory_limit);
  }
  ::close(pipe_ends[1]);
  // With the parent's write end closed, end of file arrives once the child's end is gone.
  std::string text;
  bool finished = false;
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                            std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{pipe_ends[0], POLLIN, 0};
    // Each wait gets only the time left, so a child that trickles output cannot extend the limit.
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      finished = got == 0;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  if (!finished) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace vaskel::testing
