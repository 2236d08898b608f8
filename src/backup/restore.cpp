#include "backup/restore.hpp"

#include "backup/archive_inspection.hpp"
#include "backup/detail/archive_extraction.hpp"
#include "backup/detail/restore_swap.hpp"
#include "backup/source_listing.hpp"
#include "common/fill.hpp"
#include "common/path_names.hpp"
#include "common/text.hpp"
#include "library/locations.hpp"
#include "library/write_in_progress.hpp"
#include "platform/local_time_text.hpp"

namespace vaskel::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStampPattern = "%Y%m%d%H%M%S";

// The staging folder from its creation on: removed with everything in it
// however the restore ends, its removal's failure ignored. It never holds
// anything of the target's own, only extracted payload.
class StagingFolder {
 public:
  StagingFolder(platform::FileSystem& files, fs::path path) : files_(files), path_(std::move(path)) {}
  ~StagingFolder() { (void)files_.remove_all(path_); }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

 private:
  platform::FileSystem& files_;
  fs::path path_;
};

// A mount point inside what the swap moves: the target's whole content in
// complete mode (the target itself may be one), the database folder and
// all below it in database mode.
std::optional<fs::path> mount_point_inside(const std::vector<fs::path>& mount_points, const fs::path& target,
                                           BackupMode mode) {
  const fs::path moved = mode == BackupMode::Complete
                             ? target
                             : target / library::kLibraryFolderName / library::kDatabaseFolderName;
  for (const fs::path& mount : mount_points) {
    if (is_inside(mount, moved) && !(mode == BackupMode::Complete && mount == target)) return mount;
  }
  return std::nullopt;
}

// Whether the target's file system ignores letter case (vfat, exFAT): the
// staging folder, just made, is found under its name in capitals.
bool ignores_letter_case(platform::FileSystem& files, const fs::path& staging) {
  const fs::path capitals = staging.parent_path() / ascii_upper(staging.filename().native());
  return capitals != staging && files.link_status(capitals).ok();
}

}  // namespace

void to_json(OrderedJson& json, const RestoreResult& result) {
  json = OrderedJson{{"target", result.target},
                     {"mode", result.mode},
                     {"restoredFileCount", result.restored_file_count},
                     {"restoredBytes", result.restored_bytes},
                     {"databaseIntegrity", result.database_integrity}};
}

std::string restore_staging_name(std::string_view stamp) {
  return fill_in("{}staging-{}", kRestoreWorkFolderPrefix, stamp);
}

std::string restore_rollback_name(std::string_view stamp) {
  return fill_in("{}rollback-{}", kRestoreWorkFolderPrefix, stamp);
}

Result<RestoreResult> restore_backup_archive(const BackupEnvironment& environment,
                                             const std::vector<fs::path>& mount_points,
                                             const std::string& archive_path, const std::string& target_root) {
  platform::FileSystem& files = environment.files;

  // The two paths, and a target that may take the archive.
  const auto archive = files.canonical(archive_path);
  if (!archive) return fail(fill_in("Cannot resolve the backup file: {}", archive.error().text()));
  const auto target = files.canonical(target_root);
  if (!target) return fail(fill_in("Cannot resolve the restore target: {}", target.error().text()));
  if (is_inside(*archive, *target)) return fail("Keep the backup file outside the Engine DJ source being restored.");
  const auto library = library::resolve_library_root(*target);
  if (!library) return fail("The selected restore target is not an Engine DJ source.");
  // The payload's top level is the top of a drive or folder holding
  // "Engine Library": put into the library folder itself, it would nest a
  // second library there (and a complete restore would first clear out
  // the library that is there).
  if (*library != *target / library::kLibraryFolderName) {
    return fail("Choose the drive or folder that holds the Engine Library folder: the selected restore target is "
                "the library folder itself or its Database2 folder.");
  }
  // A write of this process keeps side files of its own beside m.db.
  auto restoring = library::DatabaseInUse::restore(*library / library::kDatabaseFolderName);
  if (!restoring) return std::move(restoring).error();
  if (!library::collect_companion_files(*library / library::kDatabaseFolderName).active.empty()) {
    return fail("Close Engine DJ before restoring a backup.");
  }
  auto manifest = read_backup_manifest(files, *archive);
  if (!manifest) return std::move(manifest).error();
  if (const auto mount = mount_point_inside(mount_points, *target, manifest->mode)) {
    return fail(fill_in("The restore target holds another mounted drive at {}: unmount it before restoring "
                        "the backup.",
                        path_text(*mount)));
  }

  // Everything from here on happens in the target's own work folders
  // until the swap.
  const std::string stamp = platform::format_local_time(environment.clock.now(), kStampPattern);
  const detail::RestoreFolders folders{.target = *target,
                                       .staging = *target / restore_staging_name(stamp),
                                       .rollback = *target / restore_rollback_name(stamp)};
  if (const auto made = files.make_directory(folders.staging); !made) {
    return fail(fill_in("Cannot create restore staging folder: {}", made.error().text()));
  }
  const StagingFolder staging(files, folders.staging);
  const detail::ExtractionPlan plan{.file_count = manifest->file_count,
                                    .total_bytes = manifest->total_bytes,
                                    .ignores_letter_case = ignores_letter_case(files, folders.staging)};
  if (auto extracted = detail::extract_backup_archive(files, *archive, plan, folders.staging); !extracted) {
    return std::move(extracted).error();
  }

  auto integrity = manifest->mode == BackupMode::Complete ? detail::swap_complete_content(files, folders)
                                                          : detail::swap_database_folder(files, folders);
  if (!integrity) return std::move(integrity).error();
  // The restored content is checked and on the disk: the replaced one may
  // go. Whatever cannot be deleted stays in the rollback folder.
  (void)files.remove_all(folders.rollback);
  return RestoreResult{.target = path_text(*target),
                       .mode = manifest->mode,
                       .restored_file_count = manifest->file_count,
                       .restored_bytes = manifest->total_bytes,
                       .database_integrity = std::move(integrity).value()};
}

}  // namespace vaskel::backup
