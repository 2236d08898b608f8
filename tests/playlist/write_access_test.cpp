// A library this process cannot write at all: the inspection calls it
// read-only with one warning of its own, on every Engine schema, and the
// writer refuses with that same text before it plans anything. Root
// ignores permission bits, so the permission cases run as the user nobody
// when the test runs as root; a read-only drive is a read-only bind mount
// in a mount namespace of the test's own, skipped where there is none.
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "library/media_inspection.hpp"
#include "playlist/writer_bench.hpp"
#include "support/engine_library.hpp"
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
        expected.warnings.push_back("m.db cannot be written: " + *c.reason + "." + kConsequence);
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
    EXPECT_EQ(*answer, c.reason ? "m.db cannot be written: " + *c.reason + "." + kConsequence : "written");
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
