// The swap of a restore: the staged payload takes the place of the
// target's content by renames on the target's own volume, the replaced
// content waiting in the rollback folder until the installed databases
// have passed their check and reached the disk. Every rename refuses to
// replace anything. Any failure after the first rename undoes what this
// swap did, and only that, and then checks that everything replaced is
// back; when it is not, the failure's message says where it is kept.
#pragma once

#include <filesystem>
#include <string>

#include "common/result.hpp"
#include "platform/file_system.hpp"

namespace vaskel::backup::detail {

struct RestoreFolders {
  std::filesystem::path target;    // canonical
  std::filesystem::path staging;   // in the target, holding the extracted payload
  std::filesystem::path rollback;  // in the target, not there yet
};

// Names that begin with it are rollback folders of earlier restores; one
// that holds anything holds what an undo could not put back.
inline constexpr std::string_view kRollbackFolderPrefix = ".vaskel-restore-rollback-";

// Database mode: only "Engine Library/Database2" of the target is replaced.
// The integrity text of the installed databases, or the failure's message
// (the rollback folder gone when the old folder is back in place):
// "Cannot protect the current database before restore: {}" (nothing moved);
// "Cannot install the restored database: {}"; verify_databases' messages;
// "Cannot save the restored files on the restore target: {}".
Result<std::string> swap_database_folder(platform::FileSystem& files, const RestoreFolders& folders);

// Complete mode: every top-level entry of the target but the two work
// folders, earlier rollback folders that hold anything and the volume's own
// entries (is_volume_entry) is replaced by the staging folder's top level,
// less any volume entries an archive may hold. Messages: "Cannot create
// restore rollback folder: {}" (nothing moved); "Cannot read restore
// target: {}"; "Cannot move {name} during restore: {}"; verify_databases'
// messages; "Cannot save the restored files on the restore target: {}".
// After an undo that put everything back the rollback folder is gone.
Result<std::string> swap_complete_content(platform::FileSystem& files, const RestoreFolders& folders);

}  // namespace vaskel::backup::detail
