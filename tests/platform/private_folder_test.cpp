/*
 * Opens a folder meant for one user alone and creates new files in it. PrivateFolder::open() makes
 * missing folders or checks an existing one, refusing links, other owners and folders that others
 * can write to. create_file() then works in the folder that was opened, whatever its path has come
 * to mean since, and refuses names already taken. The tests plant each obstacle first and
 * afterwards check that nothing was written elsewhere.
 */
#include "platform/private_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_io.hpp"
#include "support/folder_files.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

mode_t permission_bits(const fs::path& path) {
  // lstat() describes a link itself instead of its target. The mask keeps the set-ID and sticky
  // bits as well, so a stray one would show.
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST(PrivateFolder, CreatesMissingFoldersForTheUserAloneAndReusesThem) {
  const TempDir temp;
  const fs::path path = temp.path() / "cache" / "deeper" / "vaskel";
  {
    const auto folder = PrivateFolder::open(path);
    ASSERT_TRUE(folder.ok()) << folder.error().message;
    EXPECT_EQ(folder->path(), path);
  }
  // The folders made on the way are checked too, not only the last one.
  for (const fs::path& made : {temp.path() / "cache", temp.path() / "cache" / "deeper", path}) {
    SCOPED_TRACE(made.string());
    EXPECT_EQ(permission_bits(made), 0700u);
  }
  const auto again = PrivateFolder::open(path);
  EXPECT_TRUE(again.ok()) << again.error().message;
}

TEST(PrivateFolder, RefusesFoldersThatOthersCouldChange) {
  struct Case {
    std::string name;
    // Plants the obstacle at path; elsewhere is an empty folder a link can point to. The lambdas
    // capture nothing, as a plain function pointer requires.
    void (*plant)(const fs::path& path, const fs::path& elsewhere);
    std::string message;  // "{}" stands for the folder's path
  };
  // The modes are set with chmod() because the umask could clear the bits under test at creation.
  // 0770 lets the group write and 0703 lets others.
  const Case cases[] = {
      {"a file in its place", [](const fs::path& p, const fs::path&) { testing::write_file(p, "x"); },
       "Not a directory (os error 20)"},
      {"a link to a folder", [](const fs::path& p, const fs::path& e) { fs::create_directory_symlink(e, p); },
       "{} is a symbolic link"},
      {"a dangling link", [](const fs::path& p, const fs::path& e) { fs::create_symlink(e / "missing", p); },
       "{} is a symbolic link"},
      {"writable by the group", [](const fs::path& p, const fs::path&) { fs::create_directory(p); ::chmod(p.c_str(), 0770); },
       "{} can be changed by other users"},
      {"writable by others", [](const fs::path& p, const fs::path&) { fs::create_directory(p); ::chmod(p.c_str(), 0703); },
       "{} can be changed by other users"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir temp;
    const fs::path path = temp.path() / "vaskel";
    const fs::path elsewhere = temp.path() / "elsewhere";
    fs::create_directory(elsewhere);
    c.plant(path, elsewhere);
    const auto folder = PrivateFolder::open(path);
    ASSERT_FALSE(folder.ok());
    std::string expected = c.message;
    if (const auto hole = expected.find("{}"); hole != std::string::npos) expected.replace(hole, 2, path.string());
    EXPECT_EQ(folder.error().message, expected);
    // For the dangling link this also shows that its target, elsewhere/missing, was not created.
    EXPECT_TRUE(fs::is_empty(elsewhere));
  }
}

TEST(PrivateFolder, RefusesAFolderOfAnotherUser) {
  // Only a privileged process may give a folder away, so an ordinary run skips this test.
  if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
  const TempDir temp;
  const fs::path path = temp.path() / "vaskel";
  fs::create_directory(path);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  const auto folder = PrivateFolder::open(path);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message, path.string() + " belongs to another user");
}

TEST(PrivateFolder, CreatesNewFilesOnlyAndNeverFollowsALink) {
  const TempDir temp;
  const fs::path target = temp.path() / "target.txt";
  testing::write_file(target, "keep");
  auto folder = PrivateFolder::open(temp.path() / "vaskel");
  ASSERT_TRUE(folder.ok()) << folder.error().message;
  const fs::path in_folder = folder->path();

  ASSERT_TRUE(folder->create_file("list.txt", "A - B\r\n").ok());
  EXPECT_EQ(*read_file_bytes(in_folder / "list.txt"), "A - B\r\n");
  // The file is for its owner alone, in addition to the folder's own 0700.
  EXPECT_EQ(permission_bits(in_folder / "list.txt"), 0600u);

  // One link leads to a real file and one to nothing. Exclusive creation takes both as existing
  // names, so neither target is written or made.
  fs::create_symlink(target, in_folder / "link.txt");
  fs::create_symlink(temp.path() / "created-through-link.txt", in_folder / "dangling.txt");
  for (const char* name : {"list.txt", "link.txt", "dangling.txt"}) {
    SCOPED_TRACE(name);
    const Result<void> created = folder->create_file(name, "overwritten");
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().message, "File exists (os error 17)");
  }
  EXPECT_EQ(*read_file_bytes(in_folder / "list.txt"), "A - B\r\n");
  EXPECT_EQ(*read_file_bytes(target), "keep");
  EXPECT_FALSE(fs::exists(temp.path() / "created-through-link.txt"));
}

TEST(PrivateFolder, WritesIntoTheFolderItOpenedEvenWhenItsPathIsSwappedForALink) {
  const TempDir temp;
  const fs::path path = temp.path() / "vaskel";
  auto folder = PrivateFolder::open(path);
  ASSERT_TRUE(folder.ok()) << folder.error().message;
  // After the rename the old path names a link to "planted". The file must still land in "moved",
  // so create_file() may not look the path up again.
  fs::rename(path, temp.path() / "moved");
  fs::create_directory(temp.path() / "planted");
  fs::create_directory_symlink(temp.path() / "planted", path);

  ASSERT_TRUE(folder->create_file("list.txt", "x").ok());
  EXPECT_TRUE(fs::exists(temp.path() / "moved" / "list.txt"));
  EXPECT_TRUE(fs::is_empty(temp.path() / "planted"));
}

}  // namespace
}  // namespace vaskel::platform
