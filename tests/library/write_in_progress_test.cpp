// Which commands of other threads a write or a backup's copy of a library
// keeps out, and the refusal each meets.
#include "library/write_in_progress.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/sqlite_file.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;

// A result becomes one word on success and the error's own text otherwise, so a test can compare
// every outcome as a string.
std::string answer_of(const Result<DatabaseInUse>& marked) {
  return marked ? std::string("marked") : marked.error().message;
}
std::string answer_of(const Result<void>& checked) { return checked ? std::string("free") : checked.error().message; }

// `ask` on another thread.
template <typename Ask>
std::string elsewhere(Ask ask) {
  // The mark that `ask` returns is a temporary inside the thread and is dropped before join()
  // returns, so a "marked" answer leaves nothing held for the next check. The join also makes
  // `answer` readable without a lock.
  std::string answer;
  std::thread([&] { answer = answer_of(ask()); }).join();
  return answer;
}

struct Library {
  // Must stay declared before `database`, whose initializer calls folder.path().
  testing::TempDir folder;
  fs::path database = folder.path() / "m.db";
  Library() { testing::SqliteFile(database).exec("CREATE TABLE t (a);"); }
  // Dereferenced unchecked: the constructor has already created the file to identify.
  FileIdentity identity() const { return *identify_file(database); }
};

TEST(DatabaseInUse, AWriteKeepsOutEveryOtherThreadsOpenWriteAndCopy) {
  const Library library;
  // Has to be a named variable: the mark lasts as long as this object, and every refusal below
  // depends on it.
  const auto writing = DatabaseInUse::write(library.identity());
  ASSERT_TRUE(writing.ok());
  const std::string refused(kBeingWrittenMessage);
  EXPECT_EQ(elsewhere([&] { return check_not_being_written(library.database); }), refused);
  EXPECT_EQ(elsewhere([&] { return DatabaseInUse::write(library.identity()); }), refused);
  EXPECT_EQ(elsewhere([&] { return DatabaseInUse::copy(library.folder.path()); }), refused);
  // The write's own thread: its reads, and the backup it makes first.
  EXPECT_EQ(answer_of(check_not_being_written(library.database)), "free");
  // This copy is dropped at the end of the statement, leaving the write as the only mark.
  EXPECT_EQ(answer_of(DatabaseInUse::copy(library.folder.path())), "marked");
  // Another library stays free.
  const Library other;
  EXPECT_EQ(elsewhere([&] { return DatabaseInUse::write(other.identity()); }), "marked");
}

TEST(DatabaseInUse, ACopyKeepsOutOtherThreadsWritesButNotTheirReadsOrCopies) {
  const Library library;
  const auto copying = DatabaseInUse::copy(library.folder.path());
  ASSERT_TRUE(copying.ok());
  // The refusal names the copy, not a write, so the two causes stay distinguishable.
  EXPECT_EQ(elsewhere([&] { return DatabaseInUse::write(library.identity()); }), kBeingCopiedMessage);
  EXPECT_EQ(elsewhere([&] { return check_not_being_written(library.database); }), "free");
  EXPECT_EQ(elsewhere([&] { return DatabaseInUse::copy(library.folder.path()); }), "marked");
}

TEST(DatabaseInUse, IsOverOnceDropped) {
  const Library library;
  {
    const auto writing = DatabaseInUse::write(library.identity());
    // Taken while the same thread holds the write. At the closing brace the copy goes first, then
    // the write.
    const auto copying = DatabaseInUse::copy(library.folder.path());
    ASSERT_TRUE(writing.ok() && copying.ok());
  }
  EXPECT_EQ(elsewhere([&] { return DatabaseInUse::write(library.identity()); }), "marked");
  EXPECT_EQ(elsewhere([&] { return check_not_being_written(library.database); }), "free");
}

TEST(DatabaseInUse, ACopyOfAFolderWithoutMainDatabaseMarksNothing) {
  // There is no m.db here to identify, yet the copy must succeed rather than report an error.
  const testing::TempDir empty;
  EXPECT_EQ(answer_of(DatabaseInUse::copy(empty.path())), "marked");
}

}  // namespace
}  // namespace vaskel::library
