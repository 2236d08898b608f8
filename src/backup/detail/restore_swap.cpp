#include "backup/detail/restore_swap.hpp"

#include <cerrno>
#include <functional>
#include <vector>

#include "backup/database_verification.hpp"
#include "backup/source_listing.hpp"
#include "common/fill.hpp"
#include "common/text.hpp"
#include "library/locations.hpp"

namespace vaskel::backup::detail {

namespace fs = std::filesystem;
using platform::FileType;

namespace {

constexpr std::string_view kSaveFailure = "Cannot save the restored files on the restore target: {}";

fs::path database_folder_of(const fs::path& root) {
  return root / library::kLibraryFolderName / library::kDatabaseFolderName;
}

// The failure that started an undo, told with where the replaced files are
// kept when the undo could not put them all back.
Error undo_failure(std::string message, bool everything_back, const fs::path& rollback) {
  if (everything_back) return fail(std::move(message));
  if (!message.ends_with('.')) message += '.';
  return fail(fill_in("{} The restore could not put every previous file back: those missing from the restore "
                      "target are kept in {}.",
                      message, path_text(rollback)));
}

// A folder with nothing in it; one that cannot be read may hold anything.
bool is_empty_folder(platform::FileSystem& files, const fs::path& folder) {
  auto reader = files.open_directory(folder);
  if (!reader) return false;
  const auto first = (*reader)->next();
  return first && !first->has_value();
}

// The installed databases checked and, with everything the swap renamed,
// on the disk: only then may the replaced content go.
Result<std::string> check_installed(platform::FileSystem& files, const fs::path& target) {
  auto integrity = verify_databases(database_folder_of(target), kRestoreVerificationMessages);
  if (!integrity) return integrity;
  if (const auto synced = files.sync_file_system(target); !synced) {
    return fail(fill_in(kSaveFailure, synced.error().text()));
  }
  return integrity;
}

// Moves the entries of `source` into `destination` by renames that never
// replace, in listing order, leaving those `stays` picks; each name moved
// is added to `moved` at once, so that an undo knows every one of them.
// The listing is read whole first: renaming while a folder is read may skip
// entries or meet them twice. Stops at the first rename that fails ("Cannot
// move {name} during restore: {}"); "Cannot read {folder}: {}" or "Cannot
// read restore target: {}" when the listing fails.
Result<void> move_directory_entries(platform::FileSystem& files, const fs::path& source, const fs::path& destination,
                                    const std::function<bool(const fs::path&)>& stays, std::vector<fs::path>& moved) {
  auto reader = files.open_directory(source);
  if (!reader) return fail(fill_in("Cannot read {}: {}", path_text(source), reader.error().text()));
  std::vector<fs::path> names;
  for (;;) {
    auto entry = (*reader)->next();
    if (!entry) return fail(fill_in("Cannot read restore target: {}", entry.error().text()));
    if (!*entry) break;
    names.push_back(std::move((*entry)->name));
  }
  reader->reset();
  for (const fs::path& name : names) {
    if (stays(name)) continue;
    if (const auto renamed = files.rename_no_replace(source / name, destination / name); !renamed) {
      return fail(fill_in("Cannot move {} during restore: {}", path_text(name), renamed.error().text()));
    }
    moved.push_back(name);
  }
  return {};
}

// The content of the whole target moved aside and the staged top level
// moved in, name by name, each move recorded so that an undo touches only
// what this swap moved.
class CompleteSwap {
 public:
  CompleteSwap(platform::FileSystem& files, const RestoreFolders& folders) : files_(files), folders_(folders) {}

  Result<std::string> run() {
    const auto stays = [this](const fs::path& name) { return stays_in_place(name); };
    if (auto aside = move_directory_entries(files_, folders_.target, folders_.rollback, stays, moved_out_); !aside) {
      return std::move(aside).error();
    }
    // An archive made before its source's trash was left out may hold one;
    // the target's own stays, and the staged one goes with the staging folder.
    const auto volume_entry = [this](const fs::path& name) {
      return is_volume_entry(folders_.staging / name, folders_.staging);
    };
    if (auto in = move_directory_entries(files_, folders_.staging, folders_.target, volume_entry, moved_in_); !in) {
      return std::move(in).error();
    }
    return check_installed(files_, folders_.target);
  }

  // Removes what was moved in, moves back what was moved out (each step's
  // failure ignored, so that one stuck entry does not keep the others
  // away), and then looks: every entry moved out must be in the target and
  // the rollback folder empty, which then goes.
  Error rollback_complete_restore(std::string message) {
    for (auto name = moved_in_.rbegin(); name != moved_in_.rend(); ++name) {
      (void)files_.remove_all(folders_.target / *name);
    }
    for (const fs::path& name : moved_out_) {
      (void)files_.rename_no_replace(folders_.rollback / name, folders_.target / name);
    }
    (void)files_.sync_file_system(folders_.target);
    bool everything_back = is_empty_folder(files_, folders_.rollback);
    for (const fs::path& name : moved_out_) {
      everything_back = everything_back && files_.link_status(folders_.target / name).ok();
    }
    if (everything_back) (void)files_.remove_directory(folders_.rollback);
    return undo_failure(std::move(message), everything_back, folders_.rollback);
  }

 private:
  // This restore's work folders; an earlier rollback folder that holds
  // what an undo could not put back: moving it would have it deleted with
  // this restore's rollback folder; and the volume's own entries, which no
  // backup holds, so nothing comes to replace them: a normal user may not
  // move a root-only lost+found, and the trash is not the restore's to
  // delete.
  bool stays_in_place(const fs::path& name) const {
    if (name == folders_.staging.filename() || name == folders_.rollback.filename()) return true;
    if (is_volume_entry(folders_.target / name, folders_.target)) return true;
    if (!name.native().starts_with(kRollbackFolderPrefix)) return false;
    const auto status = files_.link_status(folders_.target / name);
    return status && status->type == FileType::Directory && !is_empty_folder(files_, folders_.target / name);
  }

  platform::FileSystem& files_;
  const RestoreFolders& folders_;
  std::vector<fs::path> moved_out_;  // names now in the rollback folder
  std::vector<fs::path> moved_in_;   // names now in the target
};

}  // namespace

Result<std::string> swap_database_folder(platform::FileSystem& files, const RestoreFolders& folders) {
  const fs::path current = database_folder_of(folders.target);
  const fs::path staged = database_folder_of(folders.staging);
  if (const auto kept = files.rename_no_replace(current, folders.rollback); !kept) {
    return fail(fill_in("Cannot protect the current database before restore: {}", kept.error().text()));
  }

  // Puts the previous folder back, the restored one first removed when it
  // was installed, and looks whether it is there again.
  const auto undo = [&](std::string message, bool installed) {
    if (installed) (void)files.remove_all(current);
    (void)files.rename_no_replace(folders.rollback, current);
    (void)files.sync_file_system(folders.target);
    const auto rollback = files.link_status(folders.rollback);
    const bool everything_back = !rollback && rollback.error().code == ENOENT && files.link_status(current);
    return undo_failure(std::move(message), everything_back, folders.rollback);
  };

  if (const auto installed = files.rename_no_replace(staged, current); !installed) {
    return undo(fill_in("Cannot install the restored database: {}", installed.error().text()), false);
  }
  auto integrity = check_installed(files, folders.target);
  if (!integrity) return undo(std::move(integrity).error().message, true);
  return integrity;
}

Result<std::string> swap_complete_content(platform::FileSystem& files, const RestoreFolders& folders) {
  if (const auto made = files.make_directory(folders.rollback); !made) {
    return fail(fill_in("Cannot create restore rollback folder: {}", made.error().text()));
  }
  CompleteSwap swap(files, folders);
  auto integrity = swap.run();
  if (!integrity) return swap.rollback_complete_restore(std::move(integrity).error().message);
  return integrity;
}

}  // namespace vaskel::backup::detail
