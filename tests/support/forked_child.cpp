/*
 * Runs a function in a forked child and brings its text back through a pipe. The parent reads
 * until end of file or the deadline, then reaps the child, and takes the answer only if the child
 * also exited with 0. The limits and the change of user act on the calling process for good, so
 * they belong in the child.
 */
#include "support/forked_child.hpp"

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <stdexcept>

namespace vaskel::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A pipe may take only part of the text at a time, so this goes on from the bytes already written.
void write_all(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    // The child cannot report this through the pipe; the exit status makes the parent drop the
    // partial answer.
    if (put <= 0) ::_exit(1);
    written += static_cast<std::size_t>(put);
  }
}

[[noreturn]] void answer_and_exit(const std::function<std::string()>& body, int out) {
  std::string answer;
  try {
    answer = body();
  } catch (const std::exception& error) {
    answer = std::string("the child failed: ") + error.what();
  } catch (...) {
    ::_exit(1);
  }
  write_all(out, answer);
  ::_exit(0);
}

// The child's whole answer, or none when it did not end normally before
// the deadline (it is killed then).
std::optional<std::string> answer_of(const std::function<std::string()>& body,
                                     const std::function<void()>& in_child,
                                     std::optional<Clock::time_point> deadline) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(channel[0]);
    if (in_child) in_child();
    // Never returns, so the child cannot run on into the parent's code below.
    answer_and_exit(body, channel[1]);
  }
  ::close(channel[1]);
  std::string answer;
  bool ended = false;
  // Reading while the child still runs keeps an answer larger than the pipe's buffer from blocking
  // it.
  for (;;) {
    int wait_ms = -1;
    if (deadline) {
      // Worked out anew each round, so neither signals nor an answer that trickles in can stretch
      // the limit: 5 seconds into 20, poll waits at most 15000 ms.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) break;
      wait_ms = static_cast<int>(left.count());
    }
    pollfd readable{channel[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t count = ::read(channel[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // Only a read of 0, the end of file, counts as a complete answer; an error does not.
      ended = count == 0;
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(channel[0]);
  // Without the kill, the wait below could last as long as a hanging child.
  if (!ended) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return answer;
}

}  // namespace

std::string answer_from_child(const std::function<std::string()>& body) {
  auto answer = answer_of(body, {}, std::nullopt);
  return answer ? std::move(*answer) : "the child failed: it did not end normally";
}

// The deadline is fixed before the fork, so the time the fork takes counts too.
std::optional<std::string> run_bounded(const std::function<std::string()>& work,
                                       std::chrono::milliseconds time_limit, std::size_t memory_limit) {
  return answer_of(
      work,
      [memory_limit] {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // A sanitizer has terabytes of address space mapped for its shadow
        // memory before main: under any bound the child could not allocate
        // at all. Its builds keep the time bound only.
        static_cast<void>(memory_limit);
#else
        const rlimit limit{memory_limit, memory_limit};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
      },
      Clock::now() + time_limit);
}

void limit_file_sizes(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  // The hard limit drops along with the soft one, so an unprivileged process cannot raise it
  // again.
  const rlimit limit{bytes, bytes};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

std::optional<UserIds> nobody_user() {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return std::nullopt;
  // Copies the two numbers out, since getpwnam's record may be overwritten by a later call.
  return UserIds{nobody->pw_uid, nobody->pw_gid};
}

// Sets the real, effective and saved ids, as a saved root id would allow a way back. The steps
// stop at the first failure, so after false the process may be partly changed.
bool become_user(const UserIds& ids) {
  // The groups first: once the user is changed, they can no longer be set.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(ids.group, ids.group, ids.group) == 0 &&
         ::setresuid(ids.user, ids.user, ids.user) == 0 && ::geteuid() == ids.user;
}

}  // namespace vaskel::testing
