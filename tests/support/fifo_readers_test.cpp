// The FIFO helpers themselves: what they count must be what the step did,
// however slowly the machine lets it do it.
#include "support/fifo_readers.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/temp_dir.hpp"

namespace vaskel::testing {
namespace {

namespace fs = std::filesystem;

// Opens the FIFO for reading, keeps it open for a while and closes it.
void open_for_reading(const fs::path& fifo, int flags) {
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC | flags);
  ASSERT_GE(fd, 0);
  // Far longer than the helpers look between their checks, as a loaded
  // machine or a sanitizer may keep a descriptor open.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::close(fd);
}

TEST(FifoWaits, CountAReaderThatWaitsForAWriterAndNoneThatOpensWithoutWaiting) {
  TempDir temp;
  const fs::path fifo = temp.path() / "fifo";
  make_fifo(fifo);
  EXPECT_GE(count_fifo_waits(fifo, [&] { open_for_reading(fifo, 0); }), 1);
  EXPECT_EQ(count_fifo_waits(fifo, [&] { open_for_reading(fifo, O_NONBLOCK); }), 0);
  EXPECT_EQ(count_fifo_waits(fifo, [] {}), 0);
}

TEST(FifoReaders, CountEveryReaderThatHasTheFifoOpen) {
  TempDir temp;
  const fs::path fifo = temp.path() / "fifo";
  make_fifo(fifo);
  EXPECT_GE(count_fifo_readers(fifo, [&] { open_for_reading(fifo, 0); }), 1);
  EXPECT_GE(count_fifo_readers(fifo, [&] { open_for_reading(fifo, O_NONBLOCK); }), 1);
  EXPECT_EQ(count_fifo_readers(fifo, [] {}), 0);
}

}  // namespace
}  // namespace vaskel::testing
