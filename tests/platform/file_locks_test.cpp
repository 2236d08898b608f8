/*
 * Turns lock lines from a descriptor's fdinfo text into FileLock values, and lists the locks this
 * process holds on a file it has open. The first test feeds a fixed text to the parser. The second
 * takes a real fcntl lock on a temporary file and finds it by device and inode; its steps build on
 * each other, with one lookup before the open, one after it and one after locking.
 */
#include "platform/file_locks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/unique_fd.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::platform {
namespace {

TEST(FileLocks, ParsesTheLockLinesOfADescriptorsInformation) {
  // Nine lines give three locks: the four header lines, the "->" line (a request still waiting on
  // lock 3) and the malformed last line add none.
  const char* fdinfo =
      "pos:\t0\n"
      "flags:\t02100002\n"
      "mnt_id:\t28\n"
      "ino:\t10971006\n"
      "lock:\t1: POSIX  ADVISORY  WRITE 4711 fe:00:10971006 1073741825 1073741825\n"
      "lock:\t2: POSIX  ADVISORY  READ 4711 fe:00:10971006 1073741826 1073742335\n"
      "lock:\t3: OFDLCK ADVISORY  READ -1 fe:00:10971006 128 EOF\n"
      "lock:\t3: -> POSIX  ADVISORY  WRITE 12 fe:00:10971006 128 128\n"
      "lock:\tnot a lock\n";
  const std::vector<FileLock> locks = parse_file_locks(fdinfo);
  ASSERT_EQ(locks.size(), 3u);
  EXPECT_EQ(locks[0], (FileLock{"POSIX", true, 4711, 1073741825, 1073741825}));
  EXPECT_EQ(locks[1], (FileLock{"POSIX", false, 4711, 1073741826, 1073742335}));
  EXPECT_EQ(locks[2], (FileLock{"OFDLCK", false, -1, 128, std::nullopt}));
  // An end of EOF becomes nullopt and has no upper limit, so 128 onwards covers 1u << 30.
  EXPECT_TRUE(locks[2].covers(1u << 30));
  EXPECT_FALSE(locks[0].covers(1073741826));
}

TEST(FileLocks, ListsTheLocksOnAFileThisProcessHasOpenAndNoneOnOneItHasNot) {
  const testing::TempDir folder;
  const std::filesystem::path path = folder.path() / "file";
  std::ofstream(path) << "bytes";
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  const auto device = static_cast<std::uint64_t>(status.st_dev);
  const auto inode = static_cast<std::uint64_t>(status.st_ino);
  // The temporary ofstream closed the file at the end of its statement, so no descriptor is left
  // and the answer is nullopt, not an empty list.
  EXPECT_FALSE(own_locks_on_open_file(device, inode).has_value());

  const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  ASSERT_EQ(own_locks_on_open_file(device, inode), std::vector<FileLock>{});
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 100;
  lock.l_len = 1;
  // A POSIX lock is dropped when the process closes a descriptor of the file, so fd stays open
  // through the lookup.
  ASSERT_EQ(::fcntl(fd.get(), F_SETLK, &lock), 0);
  const auto locks = own_locks_on_open_file(device, inode);
  ASSERT_TRUE(locks.has_value());
  ASSERT_EQ(locks->size(), 1u);
  EXPECT_TRUE(locks->front().own());
  EXPECT_TRUE(locks->front().exclusive);
  EXPECT_TRUE(locks->front().covers(100));
}

}  // namespace
}  // namespace vaskel::platform
