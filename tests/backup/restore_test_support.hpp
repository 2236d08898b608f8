// What the restore tests share: a library backed up into archives by the
// archive writer and then changed, restored with a fixed clock through a
// fault-injecting file system, and the trees the tests compare: the
// target's, the archive's as unzip extracts it, and the one a restore must
// give.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "backup/archive_test_support.hpp"
#include "backup/backup_mode.hpp"
#include "backup/restore.hpp"
#include "support/folder_files.hpp"

namespace vaskel::backup::testing_support {

// The work folders a restore at kBackupTime makes in its target.
inline const std::string kStagingName = ".vaskel-restore-staging-20250307210509";
inline const std::string kRollbackName = ".vaskel-restore-rollback-20250307210509";

struct RestoreBench {
  // A drive holding a library (m.db with a playlist, hm.db), music files
  // outside it (one longer than the copying buffer) and a folder of its own
  // inside it; archives of both modes
  // are made of it, and then every part of it is changed a little.
  explicit RestoreBench(testing::EngineSchema schema);

  const std::filesystem::path& target() const { return library.root(); }
  std::filesystem::path staging() const { return library.root() / kStagingName; }
  std::filesystem::path rollback() const { return library.root() / kRollbackName; }
  const std::filesystem::path& archive(BackupMode mode) const {
    return mode == BackupMode::Complete ? complete_archive : database_archive;
  }

  Result<RestoreResult> restore(const std::filesystem::path& archive_path,
                                const std::vector<std::filesystem::path>& mounts = {});
  // What the restore of `mode`'s archive must leave: the archive's payload
  // in place of the target's whole content (but the volume's own entries),
  // or of its database folder.
  testing::FolderSnapshot restored_tree(BackupMode mode) const;

  testing::TempDir out;  // the archives
  testing::EngineLibrary library;
  platform::SystemFileSystem real;
  platform::FaultyFileSystem files{real};
  platform::FixedWallClock clock{kBackupTime};
  BackupEnvironment environment{files, clock, "1.5.4"};
  std::filesystem::path database_archive;
  std::filesystem::path complete_archive;
  testing::FolderSnapshot original;  // the target before any restore
};

// The "payload" folder of an archive as unzip extracts it.
testing::FolderSnapshot payload_tree(const std::filesystem::path& archive);

// The paths at which two snapshots differ, one line each ("missing x",
// "extra x", "changed x"); empty when they are equal. Readable where a
// comparison of whole snapshots would print every byte of a database.
std::string tree_difference(const testing::FolderSnapshot& actual, const testing::FolderSnapshot& expected);

// The snapshot without the entries of restore work folders at its top.
testing::FolderSnapshot without_work_folders(const testing::FolderSnapshot& snapshot);

// The files of `original` (a target's snapshot) that are neither in
// `target` nor in `rollback` with their bytes, where a file of the
// database folder waits in `rollback` under its name below that folder.
std::vector<std::string> lost_files(const testing::FolderSnapshot& original, const std::filesystem::path& target,
                                    const std::filesystem::path& rollback, BackupMode mode);

}  // namespace vaskel::backup::testing_support
