#include "support/fifo_readers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace vaskel::testing {

void make_fifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("cannot make the FIFO " + path.string());
}

int count_fifo_readers(const std::filesystem::path& fifo, const std::function<void()>& step) {
  std::atomic<bool> done = false;
  std::thread runner([&] {
    step();
    done = true;
  });
  int readers = 0;
  while (!done) {
    // Opening the write end without waiting succeeds only while a reader
    // has the FIFO open, or waits in its open; closing it again hands that
    // reader an end of file.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ++readers;
      ::close(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  runner.join();
  return readers;
}

}  // namespace vaskel::testing
