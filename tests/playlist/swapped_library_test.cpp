// The write lands only in the m.db file that the gates inspected, whatever
// the path has come to name between the gates and the write: a linked
// folder pointed elsewhere, another drive mounted at the same place. Each
// case leaves both libraries as they were, without a journal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "playlist/writer_bench.hpp"
#include "support/playlist_writes.hpp"
#include "support/shared_fixtures.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::WriterBench;

const std::string kReplaced =
    "The m.db file changed after the library was checked (the drive was re-mounted or the library folder "
    "replaced). No changes were committed.";

// "Engine Library/Database2" is a link, pointed at another library's
// database folder after the gates, just before the write: one reporting a
// schema the gates refuse, and one byte for byte the same.
// Both libraries stay as they were, and neither keeps a journal.
TEST(SwappedLibrary, WriteRefusesADatabaseFolderLinkPointedElsewhereAfterTheGates) {
  VASKEL_REQUIRE_SHARED_FIXTURES();
  for (const bool older_schema : {true, false}) {
    SCOPED_TRACE(older_schema ? "a library of schema 2.18.0" : "an identical copy");
    WriterBench bench;
    const fs::path root = bench.library().root();
    const fs::path link = bench.library().database_folder();
    const fs::path checked = root / "Store A" / "Database2";
    const fs::path other = root / "Store B" / "Database2";
    fs::create_directories(checked.parent_path());
    fs::rename(link, checked);
    fs::create_directory_symlink(checked, link);
    fs::create_directories(other.parent_path());
    fs::copy(checked, other, fs::copy_options::recursive);
    if (older_schema) {
      testing::SqliteFile(other / "m.db")
          .exec("UPDATE Information SET schemaVersionMajor = 2, schemaVersionMinor = 18, schemaVersionPatch = 0");
    }
    const std::string checked_before = testing::dump_playlist_tables(checked / "m.db");
    const std::string other_before = testing::dump_playlist_tables(other / "m.db");

    bench.change_before_editing([&] {
      fs::remove(link);
      fs::create_directory_symlink(other, link);
    });
    const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().message, kReplaced);
    EXPECT_EQ(testing::dump_playlist_tables(checked / "m.db"), checked_before);
    EXPECT_EQ(testing::dump_playlist_tables(other / "m.db"), other_before);
    for (const fs::path& folder : {checked, other}) EXPECT_FALSE(fs::exists(folder / "m.db-journal"));
  }
}

// A mounted file system of the test's own: the exit status of `body` run in
// a child process with a mount namespace of its own, so that nothing it
// mounts outlives it or is seen outside; kSkipped where that cannot be had.
constexpr int kSkipped = 77;

int with_own_mounts(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return kSkipped;
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      _exit(kSkipped);
    }
    int status = 1;
    try {
      status = body();
    } catch (const std::exception& error) {
      std::cerr << error.what() << '\n';
    }
    _exit(status);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
  return WEXITSTATUS(status);
}

// Runs a system program quietly; true when it succeeded.
bool run_program(std::vector<std::string> arguments) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0) _exit(126);
    setenv("PATH", "/usr/sbin:/sbin:/usr/bin:/bin", 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool mount_image(const fs::path& image, const fs::path& at) {
  return run_program({"mount", "-o", "loop", image.string(), at.string()});
}

// Another drive mounted where the checked one was, between the gates and
// the write: two images made alike, so that their m.db files have the same
// inode number. Only the device tells them apart, and only because the
// checked file is held open: a drive let go of entirely may hand its device
// number to the next one. Neither is written.
TEST(SwappedLibrary, WriteRefusesADriveRemountedAfterTheGates) {
  VASKEL_REQUIRE_SHARED_FIXTURES();
  if (geteuid() != 0) GTEST_SKIP() << "mounting file systems needs root";
  WriterBench bench;
  const testing::TempDir images;
  const fs::path checked_image = images.path() / "checked.img";
  const fs::path other_image = images.path() / "other.img";
  const fs::path drive = images.path() / "drive";
  fs::create_directory(drive);
  if (!run_program({"mkfs.ext4", "-q", "-F", "-d", bench.library().root().string(), checked_image.string(), "32M"})) {
    GTEST_SKIP() << "mkfs.ext4 could not make a file system image";
  }
  fs::copy_file(checked_image, other_image);
  const fs::path report = images.path() / "report.txt";

  const int status = with_own_mounts([&] {
    if (!mount_image(checked_image, drive)) return kSkipped;
    const fs::path database = drive / "Engine Library" / "Database2" / "m.db";
    const std::string before = testing::dump_playlist_tables(database);
    auto request = bench.request("Friday", {bench.aerodynamic_pick()});
    request.root = drive.string();
    struct stat checked_file {}, other_file {};
    bool remounted = ::stat(database.c_str(), &checked_file) == 0;
    bench.change_before_editing([&] {
      remounted = remounted && umount2(drive.c_str(), MNT_DETACH) == 0 && mount_image(other_image, drive) &&
                  ::stat(database.c_str(), &other_file) == 0;
    });
    const auto created = bench.create(request);
    std::ofstream out(report);
    out << "remounted " << remounted << '\n';
    out << "same inode, other device " << (checked_file.st_ino == other_file.st_ino) << ", "
        << (checked_file.st_dev != other_file.st_dev) << '\n';
    out << "answer " << (created.ok() ? std::string("success") : created.error().message) << '\n';
    out << "other unchanged " << (testing::dump_playlist_tables(database) == before) << '\n';
    out << "other journal " << fs::exists(database.string() + "-journal") << '\n';
    const bool back = umount2(drive.c_str(), MNT_DETACH) == 0 && mount_image(checked_image, drive);
    out << "checked unchanged " << (back && testing::dump_playlist_tables(database) == before) << '\n';
    out << "checked journal " << fs::exists(database.string() + "-journal") << '\n';
    return 0;
  });
  if (status == kSkipped) GTEST_SKIP() << "no mount namespace or loop device here";
  ASSERT_EQ(status, 0);
  std::ifstream in(report);
  const std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(found, "remounted 1\nsame inode, other device 1, 1\nanswer " + kReplaced +
                       "\nother unchanged 1\nother journal 0\nchecked unchanged 1\nchecked journal 0\n");
}

}  // namespace
}  // namespace vaskel::playlist
