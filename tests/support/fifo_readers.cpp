#include "support/fifo_readers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace vaskel::testing {

namespace {

namespace fs = std::filesystem;

// Opening the write end without waiting succeeds only while a reader has
// the FIFO open, or waits in its open; closing it again hands that reader
// an end of file. Whether it succeeded.
bool open_write_end_for_a_moment(const fs::path& fifo) {
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Whether a thread of this process sleeps where the kernel keeps a FIFO's
// opener until the other end is opened.
bool a_thread_waits_for_a_fifo_writer() {
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string wait;
    std::ifstream(task.path() / "wchan") >> wait;
    if (wait == "wait_for_partner") return true;
  }
  return false;
}

// Runs `step` on a thread of its own and calls `release` until it ends;
// the number of times `release` answered true.
int count_releases(const std::function<void()>& step, const std::function<bool()>& release) {
  std::atomic<bool> done = false;
  std::thread runner([&] {
    step();
    done = true;
  });
  int releases = 0;
  while (!done) {
    if (release()) ++releases;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  runner.join();
  return releases;
}

}  // namespace

void make_fifo(const fs::path& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("cannot make the FIFO " + path.string());
}

int count_fifo_readers(const fs::path& fifo, const std::function<void()>& step) {
  return count_releases(step, [&] { return open_write_end_for_a_moment(fifo); });
}

int count_fifo_waits(const fs::path& fifo, const std::function<void()>& step) {
  return count_releases(step, [&] { return a_thread_waits_for_a_fifo_writer() && open_write_end_for_a_moment(fifo); });
}

}  // namespace vaskel::testing
