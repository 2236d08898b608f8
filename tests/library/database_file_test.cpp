// The product's own reads of a database file, which go through SQLite's
// file layer: whatever they open and close, a connection's locks on the
// file stay, where a descriptor of the product's own would drop them.
#include "library/database_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "library/write_in_progress.hpp"
#include "support/sqlite_file.hpp"
#include "support/sqlite_shell.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;

// A database of two pages, one row.
fs::path make_database(const fs::path& folder) {
  // The page size has to be set before the first table is created, as it is fixed once the
  // database has content. One page then holds the schema and one holds the table, 8192 bytes in
  // all.
  const fs::path database = folder / "m.db";
  testing::SqliteFile(database).exec("PRAGMA page_size = 4096; CREATE TABLE t (a); INSERT INTO t VALUES (1);");
  return database;
}

// Both ways of reading run against the same open write transaction. Locks are judged twice: by
// comparing the process's own locks before and after the read, and by letting the SQLite shell try
// to write. The second case is the control: it shows that the setup notices dropped locks, so the
// first case passing means something.
TEST(DatabaseFile, ReadsAndClosesWithoutDroppingAConnectionsLocks) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> read;
    bool locks_kept;
  } cases[] = {
      {"through SQLite's file layer",
       [](const fs::path& database) {
         auto file = DatabaseFile::open(database);
         ASSERT_TRUE(file.ok()) << file.error().message;
         EXPECT_TRUE(file->header().has_value());
       },
       true},
      // What the product did before: what it opens and closes itself drops them.
      {"through a descriptor of its own",
       [](const fs::path& database) {
         // POSIX record locks belong to the process and not to a descriptor. Closing this one
         // therefore releases the locks that the writer's connection holds on the same file
         // through another.
         const int fd = ::open(database.c_str(), O_RDONLY | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         std::array<char, 100> header{};
         EXPECT_EQ(::read(fd, header.data(), header.size()), 100);
         ::close(fd);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempDir folder;
    const fs::path database = make_database(folder.path());
    testing::SqliteFile writer(database);
    // BEGIN IMMEDIATE takes the write lock at once and the open transaction holds it until the
    // COMMIT below, so there are locks to lose while the file is read.
    writer.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (2);");
    const auto locks = testing::own_locks_on(database);
    // With no locks to begin with, the comparison after the read would hold for nothing.
    ASSERT_FALSE(locks.empty());
    c.read(database);
    EXPECT_EQ(testing::own_locks_on(database) == locks, c.locks_kept);
    // BEGIN IMMEDIATE needs the lock that the writer holds, so the shell fails exactly while that
    // lock still stands. Where it gets in, ROLLBACK leaves the database as it was.
    const testing::ShellRun other = testing::run_sqlite_shell(database, "BEGIN IMMEDIATE; ROLLBACK;");
    EXPECT_EQ(other.status != 0, c.locks_kept) << other.output;
    writer.exec("COMMIT;");
  }
}

TEST(DatabaseFile, ReadsTheBytesAndSizeAndNamesAShortRead) {
  const testing::TempDir folder;
  const fs::path database = make_database(folder.path());
  auto file = DatabaseFile::open(database);
  ASSERT_TRUE(file.ok()) << file.error().message;
  const auto size = file->size();
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(*size, fs::file_size(database));
  std::array<std::byte, 16> magic{};
  ASSERT_TRUE(file->read(0, magic).ok());
  // The magic text is 16 bytes including its closing NUL, so both strings are built with an
  // explicit length; a plain literal would stop at 15.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(magic.data()), magic.size()),
            std::string("SQLite format 3\0", 16));
  std::array<std::byte, 8> past_end{};
  // Starts 4 bytes before the end and asks for 8: in a file of 8192 bytes, offset 8188 leaves only
  // half of them. The read must fail instead of handing back a part.
  const auto short_read = file->read(*size - 4, past_end);
  ASSERT_FALSE(short_read.ok());
  EXPECT_EQ(short_read.error().message, "the file ended before 8 bytes were read");
}

TEST(DatabaseFile, RefusesANameThatIsNoRegularFileBeforeOpeningIt) {
  const testing::TempDir folder;
  const fs::path fifo = folder.path() / "fifo.db";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path directory = folder.path() / "folder.db";
  fs::create_directory(directory);
  // A directory can be opened read-only without an error, so the success of an open is not enough
  // to tell a regular file.
  for (const fs::path& name : {fifo, directory}) {
    SCOPED_TRACE(name.filename().string());
    // A FIFO would hold the open forever.
    const auto opened = DatabaseFile::open(name);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message, "not a regular file: " + name.string());
  }
}

TEST(DatabaseFile, IsRefusedWhileAnotherThreadWritesTheFile) {
  const testing::TempDir folder;
  const fs::path database = make_database(folder.path());
  // The result stays in scope to the end of the test, so the write is still in progress for both
  // opens below.
  auto writing = DatabaseInUse::write(*identify_file(database));
  ASSERT_TRUE(writing.ok());
  // The write's own thread reads it.
  EXPECT_TRUE(DatabaseFile::open(database).ok());
  std::string answer;
  // Joined at once, so the answer is complete before it is compared and no two threads touch it at
  // the same time.
  std::thread([&] {
    auto opened = DatabaseFile::open(database);
    answer = opened ? "opened" : opened.error().message;
  }).join();
  EXPECT_EQ(answer, kBeingWrittenMessage);
}

TEST(DatabaseFile, ReadsTheHeaderThroughAConnectionsOwnFile) {
  const testing::TempDir folder;
  const fs::path database = make_database(folder.path());
  testing::SqliteFile writer(database);
  writer.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (2);");
  const auto locks = testing::own_locks_on(database);
  {
    // The block ends the reading connection before the locks are compared, so whatever its end
    // does to the file counts too.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(database.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const Connection connection(handle, database);
    const std::optional<DatabaseHeader> header = read_database_header(connection);
    ASSERT_TRUE(header.has_value());
    // The size given in make_database, read while the writer's transaction is still open.
    EXPECT_EQ(header->page_size(), 4096u);
  }
  EXPECT_EQ(testing::own_locks_on(database), locks);
  writer.exec("COMMIT;");
}

}  // namespace
}  // namespace vaskel::library
