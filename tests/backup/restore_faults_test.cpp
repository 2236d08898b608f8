// Restores that go wrong at every step. A clean restore is run once to
// learn every file-system call it makes; then, for each of those calls in
// turn, a restore onto a fresh copy of the same target has that call fail
// (and, for the renames, every rename after it, so that the undo fails
// too), or runs in a forked child that ends on the spot at that call, as a
// crash or a pulled plug would. Whatever happens, no file of the target is
// lost: a failed restore leaves the target exactly as it was, or says where
// the previous files wait; a crash leaves each previous file in the target
// or the rollback folder.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "backup/restore.hpp"
#include "backup/restore_test_support.hpp"
#include "common/fill.hpp"

namespace vaskel::backup {
namespace {

namespace fs = std::filesystem;
using platform::FaultyFileSystem;
using platform::FileOperation;
using testing::FolderSnapshot;
using testing::snapshot_folder;
using testing_support::lost_files;
using testing_support::RestoreBench;
using testing_support::tree_difference;
using testing_support::without_work_folders;

constexpr std::string_view kUndoIncomplete = "The restore could not put every previous file back";

// One call of the clean restore: the k-th of its operation.
struct Step {
  FileOperation operation;
  int occurrence;
  fs::path path;
};

std::string describe(const Step& step) {
  return fill_in("operation {} #{} on {}", static_cast<int>(step.operation), step.occurrence, step.path.string());
}

bool is_clean_up(FileOperation operation) {
  return operation == FileOperation::RemoveAll || operation == FileOperation::RemoveDirectory;
}

// A bench whose target can be put back into its first state before every
// run, each run with a fault-injecting file system of its own.
class FaultBench {
 public:
  explicit FaultBench(BackupMode mode) : bench_(testing::EngineSchema::Minimal), mode_(mode) {
    fs::copy(bench_.target(), pristine_.path() / "drive",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    restored_ = bench_.restored_tree(mode);
  }

  // Every call of a restore that nothing disturbs.
  std::vector<Step> clean_steps() {
    reset();
    FaultyFileSystem files(bench_.real);
    const auto result = restore(files);
    EXPECT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(tree_difference(snapshot_folder(target()), restored_), "");
    std::vector<Step> steps;
    for (const auto& [operation, path] : files.calls()) {
      int occurrence = 1;
      for (const Step& earlier : steps) occurrence += earlier.operation == operation ? 1 : 0;
      steps.push_back({operation, occurrence, path});
    }
    return steps;
  }

  void reset() {
    fs::remove_all(target());
    fs::copy(pristine_.path() / "drive", target(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }

  Result<RestoreResult> restore(FaultyFileSystem& files) {
    const BackupEnvironment environment{files, bench_.clock, "1.5.4"};
    return restore_backup_archive(environment, {}, bench_.archive(mode_).string(), target().string());
  }

  const fs::path& target() const { return bench_.target(); }
  fs::path rollback() const { return bench_.rollback(); }
  BackupMode mode() const { return mode_; }
  const FolderSnapshot& original() const { return bench_.original; }
  const FolderSnapshot& restored() const { return restored_; }
  platform::SystemFileSystem& real() { return bench_.real; }

 private:
  RestoreBench bench_;
  BackupMode mode_;
  testing::TempDir pristine_;
  FolderSnapshot restored_;
};

// What a failed restore may leave: the target as it was (its work folders
// aside only when their own removal was the failing call), or, when it
// says the undo did not complete, every previous file in the target or in
// the rollback folder it names.
void expect_nothing_lost(FaultBench& bench, const Result<RestoreResult>& result, FileOperation failing) {
  const FolderSnapshot tree = snapshot_folder(bench.target());
  if (result.ok()) {
    EXPECT_EQ(tree_difference(without_work_folders(tree), bench.restored()), "");
    return;
  }
  const std::string& message = result.error().message;
  if (message.find(kUndoIncomplete) != std::string::npos) {
    EXPECT_NE(message.find(bench.rollback().string()), std::string::npos) << message;
    EXPECT_EQ(lost_files(bench.original(), bench.target(), bench.rollback(), bench.mode()),
              std::vector<std::string>{})
        << message;
    return;
  }
  EXPECT_EQ(tree_difference(is_clean_up(failing) ? without_work_folders(tree) : tree, bench.original()), "")
      << message;
}

class RestoreFaults : public ::testing::TestWithParam<BackupMode> {};

TEST_P(RestoreFaults, EveryFailingCallLeavesTheTargetAsItWas) {
  FaultBench bench(GetParam());
  const std::vector<Step> steps = bench.clean_steps();
  ASSERT_GT(steps.size(), 10u);
  for (const Step& step : steps) {
    SCOPED_TRACE(describe(step));
    bench.reset();
    FaultyFileSystem files(bench.real());
    files.add({.operation = step.operation, .occurrence = step.occurrence, .error = EIO});
    const auto result = bench.restore(files);
    expect_nothing_lost(bench, result, step.operation);
    if (result.ok()) {
      // Only the removal of the work folders at the end, and the look for
      // the staging folder in capitals, may fail without failing it.
      EXPECT_TRUE(step.operation == FileOperation::RemoveAll || step.operation == FileOperation::LinkStatus);
    } else {
      // One failing call never keeps the undo from completing.
      EXPECT_EQ(result.error().message.find(kUndoIncomplete), std::string::npos) << result.error().message;
    }
  }
}

TEST_P(RestoreFaults, AnUndoThatFailsTooSaysWhereThePreviousFilesAre) {
  FaultBench bench(GetParam());
  const std::vector<Step> steps = bench.clean_steps();
  int incomplete = 0;
  for (const Step& step : steps) {
    if (step.operation != FileOperation::Rename) continue;
    SCOPED_TRACE(describe(step));
    bench.reset();
    FaultyFileSystem files(bench.real());
    // This rename and every one after it, the undo's included, fail; so
    // does every removal of what was moved in.
    for (int later = step.occurrence; later < step.occurrence + 64; ++later) {
      files.add({.operation = FileOperation::Rename, .occurrence = later, .error = EIO});
    }
    for (const char* moved_in : {"Engine Library", "Engine Library/Database2", "Music"}) {
      files.add({.operation = FileOperation::RemoveAll, .path = bench.target() / moved_in, .error = EIO});
    }
    const auto result = bench.restore(files);
    ASSERT_FALSE(result.ok());
    incomplete += result.error().message.find(kUndoIncomplete) != std::string::npos ? 1 : 0;
    expect_nothing_lost(bench, result, FileOperation::Rename);
  }
  EXPECT_GT(incomplete, 0);
}

// Runs the restore in a child that ends at once, without any clean-up, at
// the given call; true when it got there.
bool crash_at(FaultBench& bench, const Step& step) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    FaultyFileSystem files(bench.real());
    files.add({.operation = step.operation, .occurrence = step.occurrence, .before = [] { ::_exit(0); }});
    (void)bench.restore(files);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_P(RestoreFaults, ACrashAtAnyCallLosesNoFile) {
  FaultBench bench(GetParam());
  const std::vector<Step> steps = bench.clean_steps();
  // Until the first rename of the swap, the target's content is untouched;
  // once the installed content is synced, the previous one may go.
  bool swapping = false;
  bool installed = false;
  for (const Step& step : steps) {
    SCOPED_TRACE(describe(step));
    swapping = swapping || step.operation == FileOperation::Rename;
    bench.reset();
    ASSERT_TRUE(crash_at(bench, step));
    const FolderSnapshot tree = without_work_folders(snapshot_folder(bench.target()));
    if (!swapping) {
      EXPECT_EQ(tree_difference(tree, bench.original()), "");
      continue;
    }
    // Each previous file where it was or in the rollback folder; or, once
    // the restored content was checked and synced and the rollback folder
    // is being deleted, the restored content in place.
    const auto lost = lost_files(bench.original(), bench.target(), bench.rollback(), bench.mode());
    EXPECT_TRUE(lost.empty() || (installed && tree == bench.restored())) << lost.front();
    installed = installed || (step.operation == FileOperation::SyncFileSystem && step.path == bench.target());
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, RestoreFaults, ::testing::Values(BackupMode::Database, BackupMode::Complete),
                         [](const auto& mode) { return std::string(backup_mode_name(mode.param)); });

}  // namespace
}  // namespace vaskel::backup
