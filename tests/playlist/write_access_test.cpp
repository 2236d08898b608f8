// A library this process cannot write at all: the inspection calls it
// read-only with one warning of its own, on every Engine schema, and the
// writer refuses with that same text before it plans anything. Root
// ignores permission bits, so the permission cases run as the user nobody
// when the test runs as root; a read-only drive is a read-only bind mount
// in a mount namespace of the test's own, skipped where there is none; the
// immutable and append-only marks are skipped where this process may not
// set them.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library/media_inspection.hpp"
#include "playlist/writer_bench.hpp"
#include "support/engine_library.hpp"
#include "support/folder_files.hpp"
#include "support/forked_child.hpp"
#include "support/own_mounts.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::EngineSchema;
using testing::WriterBench;

const std::string kConsequence = " Editing is disabled; the library remains available for read-only browsing.";
const std::string kReadOnlyDrive =
    "m.db cannot be written: the drive holding the library is write-protected or mounted read-only." + kConsequence;

struct Verdict {
  bool editable = false;
  std::vector<std::string> warnings;
};

Verdict inspected(const fs::path& root) {
  const auto inspection = library::inspect_engine_media(root);
  if (!inspection) return {false, {"failed: " + inspection.error().message}};
  return {inspection->editable, inspection->warnings};
}

// "editable" or "read-only", then the warnings, one a line.
std::string described(const Verdict& verdict) {
  std::string text = verdict.editable ? "editable" : "read-only";
  for (const std::string& warning : verdict.warnings) text += "\n" + warning;
  return text;
}

std::string verdict_on(const fs::path& root) { return described(inspected(root)); }

std::string unwritable_warning(const std::string& reason) {
  return "m.db cannot be written: " + reason + "." + kConsequence;
}

// What the schema alone makes of the library under `root`, with the
// warning that it cannot be written for `reason` after the others.
Verdict unwritable_verdict(const fs::path& root, const std::string& reason) {
  Verdict verdict = inspected(root);
  verdict.editable = false;
  verdict.warnings.push_back(unwritable_warning(reason));
  return verdict;
}

// What the writer answers on the bench's library found under `root`.
std::string write_into(WriterBench& bench, const fs::path& root) {
  auto request = bench.request("Friday", {bench.aerodynamic_pick()});
  request.root = root.string();
  const auto created = bench.create(request);
  return created ? std::string("written") : created.error().message;
}

// Everything under `root`, and the temporary folder above it, open to
// other users to read and look into.
void open_to_others(const fs::path& root) {
  const fs::perms others = fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec;
  for (fs::path folder = root; folder != fs::temp_directory_path() && folder.has_relative_path();
       folder = folder.parent_path()) {
    fs::permissions(folder, others, fs::perm_options::add);
  }
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    fs::permissions(entry.path(), entry.is_directory() ? others : fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::add);
  }
}

struct PermissionCase {
  const char* name;
  fs::perms database_folder;
  fs::perms main_database;
  std::optional<std::string> reason;  // none: writable
};

const PermissionCase kPermissionCases[] = {
    {"both writable", fs::perms::all, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                          fs::perms::others_write,
     std::nullopt},
    {"a folder Database2 that takes no new file",
     fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
         fs::perms::others_read | fs::perms::others_exec,
     fs::perms::all, "this user may not create files in its folder Database2"},
    {"an m.db that may only be read", fs::perms::all,
     fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, "this user may not change it"},
};

// `body` as a user bound by permission bits: nobody when the test runs as
// root; none when that user cannot reach the library.
std::optional<std::string> as_a_user(const fs::path& root, const std::function<std::string()>& body) {
  const auto nobody = testing::nobody_user();
  if (::geteuid() == 0 && !nobody) return std::nullopt;
  const std::string answer = testing::answer_from_child([&] {
    if (::geteuid() == 0 && !testing::become_user(*nobody)) return std::string("cannot become nobody");
    if (::access(root.c_str(), R_OK | X_OK) != 0) return std::string("cannot reach the library");
    return body();
  });
  if (answer == "cannot reach the library" || answer == "cannot become nobody") return std::nullopt;
  return answer;
}

void set_modes(const testing::EngineLibrary& library, const PermissionCase& c) {
  fs::permissions(library.database_folder(), c.database_folder);
  fs::permissions(library.main_database(), c.main_database);
}

TEST(WriteAccess, AFolderOrFileThisUserMayNotWriteMakesTheLibraryReadOnly) {
  for (const EngineSchema schema : {EngineSchema::V2_21_2, EngineSchema::V3_0_1, EngineSchema::V3_0_2}) {
    for (const PermissionCase& c : kPermissionCases) {
      SCOPED_TRACE(std::string(testing::schema_version_text(schema)) + ", " + c.name);
      testing::EngineLibrary library(schema);
      library.close();
      // What the schema alone makes of it, and that warning after the others.
      Verdict expected = inspected(library.root());
      if (c.reason) {
        expected.editable = false;
        expected.warnings.push_back(unwritable_warning(*c.reason));
      }
      open_to_others(library.root());
      set_modes(library, c);
      const auto answer = as_a_user(library.root(), [&] { return verdict_on(library.root()); });
      if (!answer) GTEST_SKIP() << "no user to drop to who can reach the temporary folder";
      EXPECT_EQ(*answer, described(expected));
    }
  }
}

TEST(WriteAccess, TheWriterRefusesALibraryThisUserMayNotWriteWithTheInspectionsText) {
  for (const PermissionCase& c : kPermissionCases) {
    SCOPED_TRACE(c.name);
    WriterBench bench;
    bench.library().close();
    open_to_others(bench.library().root());
    open_to_others(bench.backups());
    set_modes(bench.library(), c);
    const auto answer = as_a_user(bench.library().root(), [&] { return write_into(bench, bench.library().root()); });
    if (!answer) GTEST_SKIP() << "no user to drop to who can reach the temporary folder";
    EXPECT_EQ(*answer, c.reason ? unwritable_warning(*c.reason) : "written");
  }
}

// A journal, log or index left beside m.db that a write would open as its
// own but cannot: a link in its place (to nothing, as a cleaning tool
// leaves it), or a file this user may not change. Its verdict on
// every schema, then the writer's answer on 3.0.2.
TEST(WriteAccess, ASideFileAWriteCannotUseMakesTheLibraryReadOnly) {
  const std::string not_a_file = " beside it is a symbolic link, which SQLite does not follow to a file of its own";
  const struct {
    const char* name;
    std::function<void(const fs::path& database_folder)> leave;
    bool as_a_user;  // seen by a user bound by permission bits
    std::string reason;
  } cases[] = {
      {"a link to nothing named m.db-journal",
       [](const fs::path& folder) { fs::create_symlink(folder / "gone", folder / "m.db-journal"); }, false,
       "“m.db-journal”" + not_a_file},
      {"a link to nothing named m.db-wal",
       [](const fs::path& folder) { fs::create_symlink(folder / "gone", folder / "m.db-wal"); }, false,
       "“m.db-wal”" + not_a_file},
      {"a link to an empty file named m.db-shm",
       [](const fs::path& folder) {
         std::ofstream(folder / "empty").flush();
         fs::create_symlink(folder / "empty", folder / "m.db-shm");
       },
       false, "“m.db-shm”" + not_a_file},
      {"an empty m.db-journal this user may not change",
       [](const fs::path& folder) {
         std::ofstream(folder / "m.db-journal").flush();
         fs::permissions(folder / "m.db-journal",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       true, "this user may not change “m.db-journal” beside it"},
  };
  const auto seen = [](bool as_nobody, const fs::path& root, const std::function<std::string()>& body) {
    return as_nobody ? as_a_user(root, body) : std::optional(body());
  };
  for (const auto& c : cases) {
    for (const EngineSchema schema : {EngineSchema::V2_21_2, EngineSchema::V3_0_1, EngineSchema::V3_0_2}) {
      SCOPED_TRACE(std::string(testing::schema_version_text(schema)) + ", " + c.name);
      testing::EngineLibrary library(schema);
      library.close();
      const Verdict expected = unwritable_verdict(library.root(), c.reason);
      open_to_others(library.root());
      fs::permissions(library.database_folder(), fs::perms::all);
      fs::permissions(library.main_database(), fs::perms::all);
      c.leave(library.database_folder());
      const auto answer = seen(c.as_a_user, library.root(), [&] { return verdict_on(library.root()); });
      if (!answer) GTEST_SKIP() << "no user to drop to who can reach the temporary folder";
      EXPECT_EQ(*answer, described(expected));
    }
    SCOPED_TRACE(std::string("the writer, ") + c.name);
    WriterBench bench;
    bench.library().close();
    open_to_others(bench.library().root());
    open_to_others(bench.backups());
    fs::permissions(bench.library().database_folder(), fs::perms::all);
    fs::permissions(bench.library().main_database(), fs::perms::all);
    c.leave(bench.library().database_folder());
    const auto answer =
        seen(c.as_a_user, bench.library().root(), [&] { return write_into(bench, bench.library().root()); });
    if (!answer) GTEST_SKIP() << "no user to drop to who can reach the temporary folder";
    EXPECT_EQ(*answer, unwritable_warning(c.reason));
  }
}

// An inode flag (chattr's +i or +a) set on a file or folder while it
// lives, and cleared again, so that the test's folders can be removed.
// Setting one takes a privilege (CAP_LINUX_IMMUTABLE) and a file system
// that keeps them: set() says whether it could.
class InodeFlag {
 public:
  InodeFlag(fs::path path, int flag) : path_(std::move(path)), flag_(flag) {}
  ~InodeFlag() {
    if (set_) change(false);
  }
  InodeFlag(const InodeFlag&) = delete;
  InodeFlag& operator=(const InodeFlag&) = delete;

  bool set() { return set_ = change(true); }

 private:
  // Through a descriptor of the test's own: no SQLite connection of this
  // process has the file open.
  bool change(bool on) const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool changed = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (changed) {
      flags = on ? flags | flag_ : flags & ~flag_;
      changed = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return changed;
  }

  fs::path path_;
  int flag_;
  bool set_ = false;
};

// A flag that keeps even root from changing m.db, or from making or
// removing its journal: the verdict on every schema names it, and the
// writer refuses with that text before it opens anything. Root runs these.
TEST(WriteAccess, AnImmutableOrAppendOnlyMarkMakesTheLibraryReadOnly) {
  const struct {
    const char* name;
    bool on_the_folder;
    int flag;
    std::string reason;
  } cases[] = {
      {"m.db immutable", false, FS_IMMUTABLE_FL, "it is marked immutable (chattr +i)"},
      {"m.db append-only", false, FS_APPEND_FL,
       "it is marked append-only (chattr +a), so what it holds cannot be changed"},
      {"Database2 immutable", true, FS_IMMUTABLE_FL, "its folder Database2 is marked immutable (chattr +i)"},
      {"Database2 append-only", true, FS_APPEND_FL,
       "its folder Database2 is marked append-only (chattr +a), so the journal a write makes there could not be "
       "removed"},
  };
  for (const auto& c : cases) {
    for (const EngineSchema schema : {EngineSchema::V2_21_2, EngineSchema::V3_0_1, EngineSchema::V3_0_2}) {
      SCOPED_TRACE(std::string(testing::schema_version_text(schema)) + ", " + c.name);
      testing::EngineLibrary library(schema);
      library.close();
      const Verdict expected = unwritable_verdict(library.root(), c.reason);
      InodeFlag flag(c.on_the_folder ? library.database_folder() : library.main_database(), c.flag);
      if (!flag.set()) GTEST_SKIP() << "this process or file system cannot mark files immutable or append-only";
      EXPECT_EQ(verdict_on(library.root()), described(expected));
    }
    SCOPED_TRACE(std::string("the writer, ") + c.name);
    WriterBench bench;
    bench.library().close();
    const std::string before = testing::read_file_bytes(bench.library().main_database());
    InodeFlag flag(c.on_the_folder ? bench.library().database_folder() : bench.library().main_database(), c.flag);
    if (!flag.set()) GTEST_SKIP() << "this process or file system cannot mark files immutable or append-only";
    EXPECT_EQ(write_into(bench, bench.library().root()), unwritable_warning(c.reason));
    EXPECT_EQ(testing::read_file_bytes(bench.library().main_database()), before);
    EXPECT_FALSE(fs::exists(bench.library().database_file("m.db-journal")));
  }
}

// The library seen through a read-only bind mount of its root.
TEST(WriteAccess, AReadOnlyDriveMakesTheLibraryReadOnlyAndTheWriterRefusesIt) {
  WriterBench bench;
  bench.library().close();
  testing::EngineLibrary v2(EngineSchema::V2_21_2);
  testing::EngineLibrary v3_0_1(EngineSchema::V3_0_1);
  v2.close();
  v3_0_1.close();
  const testing::TempDir mounts;
  const fs::path report = mounts.path() / "report.txt";
  const int status = testing::with_own_mounts([&] {
    std::ofstream out(report);
    const auto read_only_view = [&](const fs::path& root, const std::string& name) -> std::optional<fs::path> {
      const fs::path view = mounts.path() / name;
      fs::create_directory(view);
      if (::mount(root.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
          ::mount(nullptr, view.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        return std::nullopt;
      }
      return view;
    };
    for (const auto& [name, root] : {std::pair{"2.21.2", v2.root()}, std::pair{"3.0.1", v3_0_1.root()},
                                     std::pair{"3.0.2", bench.library().root()}}) {
      const auto view = read_only_view(root, name);
      if (!view) return testing::kMountsSkipped;
      out << name << ": " << verdict_on(*view) << "\n\n";
      if (std::string(name) == "3.0.2") out << "writer: " << write_into(bench, *view) << "\n\n";
    }
    return 0;
  });
  if (status == testing::kMountsSkipped) GTEST_SKIP() << "no mount namespace or bind mount here";
  ASSERT_EQ(status, 0);
  std::ifstream in(report);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string schema_warning =
      "This version edits only the tested Engine DJ schema 3.0.2. The library remains available for read-only "
      "browsing.";
  EXPECT_EQ(text, "2.21.2: read-only\n" + schema_warning + "\n" + kReadOnlyDrive + "\n\n" +
                      "3.0.1: read-only\n" + schema_warning + "\n" + kReadOnlyDrive + "\n\n" +
                      "3.0.2: read-only\n" + kReadOnlyDrive + "\n\nwriter: " + kReadOnlyDrive + "\n\n");
}

}  // namespace
}  // namespace vaskel::playlist
