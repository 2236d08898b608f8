/*
 * Runs file operations against real temporary folders, first through SystemFileSystem and then
 * through FaultyFileSystem, which wraps it, records calls and makes chosen ones fail or run a
 * hook. Expected refusals are compared as exact errno values. The state on disk is mostly set up
 * and checked with the standard library, so that an error in the tested class does not hide
 * itself. Faults have to be added before the calls they are meant to match, because matching calls
 * are counted as they happen.
 */
#include "platform/file_system.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "platform/faulty_file_system.hpp"
#include "support/folder_files.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

void write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads a whole folder through the reader, sorted by name so that tests can compare it with a
// fixed list.
std::vector<DirectoryEntry> list(FileSystem& files, const fs::path& folder) {
  auto reader = files.open_directory(folder);
  EXPECT_TRUE(reader.ok());
  std::vector<DirectoryEntry> entries;
  // The ASSERT macros return void and cannot be used in a function with a result, so failures are
  // noted with EXPECT and the function leaves by hand.
  if (!reader) return entries;
  for (;;) {
    auto entry = (*reader)->next();
    EXPECT_TRUE(entry.ok());
    // An error and an empty optional (the end of the folder) both stop the loop; without the first
    // check a failing reader would be dereferenced.
    if (!entry || !*entry) break;
    entries.push_back(**entry);
  }
  // The system gives entries in no set order.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

TEST(SystemFileSystem, TellsFilesFoldersLinksAndOtherEntriesApart) {
  TempDir dir;
  SystemFileSystem files;
  write(dir.path() / "file", "12345");
  fs::create_directory(dir.path() / "folder");
  fs::create_symlink("file", dir.path() / "link");
  fs::create_symlink("missing", dir.path() / "dangling");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);

  EXPECT_EQ(list(files, dir.path()),
            (std::vector<DirectoryEntry>{{"dangling", FileType::SymbolicLink},
                                         {"file", FileType::Regular},
                                         {"folder", FileType::Directory},
                                         {"link", FileType::SymbolicLink},
                                         {"pipe", FileType::Other}}));
  // status() follows the link and reports the five bytes of "file", while link_status() describes
  // the link itself. That is why the dangling link fails with ENOENT in the one and succeeds in
  // the other.
  EXPECT_EQ(*files.status(dir.path() / "link"), (FileStatus{FileType::Regular, 5}));
  EXPECT_EQ(files.link_status(dir.path() / "link")->type, FileType::SymbolicLink);
  EXPECT_EQ(files.status(dir.path() / "dangling").error(), OsError{ENOENT});
  EXPECT_EQ(files.link_status(dir.path() / "dangling")->type, FileType::SymbolicLink);
  // The ".." is resolved and the link followed. The comparison also needs the temporary folder's
  // own path to be free of links.
  EXPECT_EQ(*files.canonical(dir.path() / "folder" / ".." / "link"), dir.path() / "file");
  EXPECT_EQ(files.canonical(dir.path() / "dangling").error(), OsError{ENOENT});
  EXPECT_EQ(files.open_directory(dir.path() / "file").error(), OsError{ENOTDIR});
}

TEST(SystemFileSystem, RefusesWhatTheCallersMustNotDoByAccident) {
  TempDir dir;
  SystemFileSystem files;
  write(dir.path() / "file", "x");
  fs::create_directory(dir.path() / "folder");
  fs::create_symlink("file", dir.path() / "link");
  fs::create_symlink("elsewhere", dir.path() / "dangling");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);

  // Making a folder that is there, deleting a folder as a file.
  EXPECT_EQ(files.make_directory(dir.path() / "folder").error(), OsError{EEXIST});
  // EISDIR is what Linux's unlink reports for a folder; POSIX names EPERM, so this expectation is
  // tied to Linux.
  EXPECT_EQ(files.remove_file(dir.path() / "folder").error(), OsError{EISDIR});
  // Reading anything but a regular file, without waiting on a pipe.
  EXPECT_EQ(files.open_file(dir.path() / "folder", OpenMode::ReadRegular).error(), OsError{EISDIR});
  // Nothing writes to this pipe, so a plain blocking open for reading would hang the test instead
  // of failing it.
  EXPECT_EQ(files.open_file(dir.path() / "pipe", OpenMode::ReadRegular).error(), OsError{EINVAL});
  // A link is accepted here because its target is a regular file.
  EXPECT_TRUE(files.open_file(dir.path() / "link", OpenMode::ReadRegular).ok());
  // Creating over anything, a dangling link included (never written through).
  EXPECT_EQ(files.open_file(dir.path() / "file", OpenMode::CreateExclusive).error(), OsError{EEXIST});
  EXPECT_EQ(files.open_file(dir.path() / "dangling", OpenMode::CreateExclusive).error(), OsError{EEXIST});
  // An open that followed the dangling link would have made its target.
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
  // A path with a NUL would name another file once cut short.
  const fs::path cut(std::string((dir.path() / "file").string() + std::string(1, '\0') + "more"));
  EXPECT_EQ(files.status(cut).error(), OsError{ENOENT});
  EXPECT_EQ(files.remove_file(cut).error(), OsError{ENOENT});
  EXPECT_TRUE(fs::exists(dir.path() / "file"));
}

TEST(SystemFileSystem, WritesAtOffsetsReadsSyncsRenamesAndRemoves) {
  TempDir dir;
  SystemFileSystem files;
  const fs::path path = dir.path() / "new";
  {
    auto fd = files.open_file(path, OpenMode::CreateExclusive);
    ASSERT_TRUE(fd.ok());
    const std::string text = "hello world";
    ASSERT_TRUE(files.write_at(fd->get(), 0, std::as_bytes(std::span(text))).ok());
    const std::string patch = "W";
    // Offset 6 is the "w" of "world", so one byte is replaced in place and the length stays 11.
    ASSERT_TRUE(files.write_at(fd->get(), 6, std::as_bytes(std::span(patch))).ok());
    EXPECT_TRUE(files.sync(fd->get()).ok());
  }
  EXPECT_TRUE(files.sync_directory(dir.path()).ok());
  auto fd = files.open_file(path, OpenMode::ReadRegular);
  ASSERT_TRUE(fd.ok());
  std::array<std::byte, 64> buffer{};
  const auto count = files.read(fd->get(), buffer);
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), *count), "hello World");
  // The first read took all 11 bytes and moved the position, so this one reports the end as a
  // count of zero, not as an error.
  EXPECT_EQ(*files.read(fd->get(), buffer), 0u);

  write(dir.path() / "old", "old");
  // This rename replaces the file already at "old", unlike rename_no_replace() in the next test.
  ASSERT_TRUE(files.rename(path, dir.path() / "old").ok());
  EXPECT_EQ(testing::read_file_bytes(dir.path() / "old"), "hello World");
  fs::create_directories(dir.path() / "tree" / "deep");
  fs::create_symlink(dir.path() / "old", dir.path() / "tree" / "deep" / "link");
  EXPECT_TRUE(files.remove_all(dir.path() / "tree").ok());
  EXPECT_FALSE(fs::exists(dir.path() / "tree"));
  EXPECT_TRUE(fs::exists(dir.path() / "old"));  // the link went, not its target
  // Removing a tree that is already gone succeeds, whereas remove_file() below reports ENOENT for
  // a missing file.
  EXPECT_TRUE(files.remove_all(dir.path() / "tree").ok());
  EXPECT_TRUE(files.remove_file(dir.path() / "old").ok());
  EXPECT_EQ(files.remove_file(dir.path() / "old").error(), OsError{ENOENT});
}

TEST(SystemFileSystem, RenamesWithoutReplacingAndRemovesOnlyEmptyFolders) {
  TempDir dir;
  SystemFileSystem files;
  // "=3" makes a file of three "x" bytes, a final slash makes an empty folder and "->" makes a
  // link.
  testing::make_tree(dir.path(), {"from/inside=3", "file=1", "empty/", "full/x", "dangling -> nowhere"});

  // Whatever is at the new name stays: a file, an empty folder, a dangling link.
  for (const char* taken : {"file", "empty", "dangling"}) {
    SCOPED_TRACE(taken);
    EXPECT_EQ(files.rename_no_replace(dir.path() / "from", dir.path() / taken).error(), OsError{EEXIST});
  }
  EXPECT_EQ(files.rename_no_replace(dir.path() / "missing", dir.path() / "new").error(), OsError{ENOENT});
  ASSERT_TRUE(files.rename_no_replace(dir.path() / "from", dir.path() / "moved").ok());
  EXPECT_EQ(testing::read_file_bytes(dir.path() / "moved" / "inside"), "xxx");
  EXPECT_FALSE(fs::exists(dir.path() / "from"));

  EXPECT_EQ(files.remove_directory(dir.path() / "full").error(), OsError{ENOTEMPTY});
  EXPECT_EQ(files.remove_directory(dir.path() / "file").error(), OsError{ENOTDIR});
  EXPECT_TRUE(files.remove_directory(dir.path() / "empty").ok());
  EXPECT_FALSE(fs::exists(dir.path() / "empty"));
  EXPECT_TRUE(fs::exists(dir.path() / "full" / "x"));

  EXPECT_TRUE(files.sync_file_system(dir.path()).ok());
  // The file system is named by a folder on it; a regular file is refused.
  EXPECT_EQ(files.sync_file_system(dir.path() / "file").error(), OsError{ENOTDIR});
}

TEST(FaultyFileSystem, FailsTheKthMatchingCallAndPassesTheOthers) {
  TempDir dir;
  SystemFileSystem real;
  FaultyFileSystem files(real);
  write(dir.path() / "a", "a");
  write(dir.path() / "b", "b");
  // Only the second status() call on "b" fails. Counting is by operation and path together, and
  // the fault is spent after it fires, so the third call on "b" passes.
  files.add({.operation = FileOperation::Status, .path = dir.path() / "b", .occurrence = 2, .error = EIO});

  EXPECT_TRUE(files.status(dir.path() / "b").ok());
  EXPECT_TRUE(files.status(dir.path() / "a").ok());  // another path: not counted
  EXPECT_EQ(files.status(dir.path() / "b").error(), OsError{EIO});
  EXPECT_TRUE(files.status(dir.path() / "b").ok());
  // The failed call is recorded too, and so is the one on "a" that matched no fault.
  EXPECT_EQ(files.calls().size(), 4u);
  EXPECT_EQ(files.calls()[1], std::make_pair(FileOperation::Status, dir.path() / "a"));
}

TEST(FaultyFileSystem, MatchesDescriptorCallsByTheOpenedPathAndFolderReadsByTheFolder) {
  TempDir dir;
  SystemFileSystem real;
  FaultyFileSystem files(real);
  write(dir.path() / "data", "0123456789");
  fs::create_directory(dir.path() / "sub");
  write(dir.path() / "sub" / "x", "");
  // A read carries only a descriptor, so the path is the one the descriptor was opened with
  // through this same wrapper.
  files.add({.operation = FileOperation::Read, .path = dir.path() / "data", .occurrence = 2, .error = EIO});
  files.add({.operation = FileOperation::ReadDirectory, .path = dir.path() / "sub", .occurrence = 2,
             .error = ENOMEM});

  auto fd = files.open_file(dir.path() / "data", OpenMode::ReadRegular);
  ASSERT_TRUE(fd.ok());
  std::array<std::byte, 4> buffer{};
  // The buffer of 4 is smaller than the 10 bytes of the file, so the second read would have had
  // data to give if the fault had not fired.
  EXPECT_EQ(*files.read(fd->get(), buffer), 4u);
  EXPECT_EQ(files.read(fd->get(), buffer).error(), OsError{EIO});

  auto reader = files.open_directory(dir.path() / "sub");
  ASSERT_TRUE(reader.ok());
  // Each next() counts as one ReadDirectory call: the first gives "x", and the second fails where
  // the end of the folder would have come.
  EXPECT_TRUE((*reader)->next()->has_value());
  EXPECT_EQ((*reader)->next().error(), OsError{ENOMEM});
}

TEST(FaultyFileSystem, RunsAHookAtTheMomentOfTheCall) {
  TempDir dir;
  SystemFileSystem real;
  FaultyFileSystem files(real);
  const fs::path path = dir.path() / "appears";
  // No error is set, so the fault only runs its hook and the real open follows.
  files.add({.operation = FileOperation::OpenFile, .path = path, .before = [&] { write(path, "late"); }});
  // Made by the hook just before the call, which then goes through.
  EXPECT_TRUE(files.open_file(path, OpenMode::ReadRegular).ok());
  // The hook is bound to "appears" and does not run for another path, so nothing makes this file.
  EXPECT_EQ(files.open_file(dir.path() / "other", OpenMode::ReadRegular).error(), OsError{ENOENT});
}

}  // namespace
}  // namespace vaskel::platform
