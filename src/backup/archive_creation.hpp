// Backup archives: one ZIP file holding the manifest and either the
// library's database folder or every file of the source. The archive is
// written under a temporary name beside the destination, synced, and only
// then renamed into place, so the destination holds either the previous
// file or a complete archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backup/backup_environment.hpp"
#include "backup/backup_mode.hpp"
#include "common/json.hpp"
#include "common/result.hpp"
#include "library/busy_budget.hpp"
#include "platform/dialogs.hpp"
#include "platform/wall_clock.hpp"

namespace vaskel::backup {

inline constexpr std::string_view kArchiveExtension = "vaskel-backup";

struct BackupArchiveResult {
  std::string destination;         // as the caller gave it
  BackupMode mode = BackupMode::Database;
  std::uint64_t file_count = 0;    // payload entries, as in the manifest
  std::uint64_t total_bytes = 0;   // as in the manifest
  std::string database_integrity;  // "ok ({} databases)" of the source
  std::string created_at;          // the manifest's text
  bool operator==(const BackupArchiveResult&) const = default;
};

void to_json(OrderedJson& json, const BackupArchiveResult& result);

// Archives the source under `root` into the file `destination`, after its
// databases passed the quick check. The source is only read. Refused before
// anything is written: a source without library, with a database in use,
// a database that is not sound, a destination inside the source, a complete
// backup of the library folder itself (which could never be restored), a
// file name that an archive would change. On every failure the destination
// is left as it was and the temporary file is removed. The messages are
// the operation's own (see the definition) or those of the verification
// and the source listing, unchanged; a source database that another
// program holds past `budget` is refused as one in use.
Result<BackupArchiveResult> create_backup_archive(const BackupEnvironment& environment,
                                                  const std::filesystem::path& root,
                                                  const std::string& destination, BackupMode mode,
                                                  const library::BusyBudget& budget = library::BusyBudget());

// "Vaskel_{source name}_{mode}_{%Y-%m-%d_%H-%M-%S}.vaskel-backup".
std::string proposed_archive_name(std::string_view source_name, BackupMode mode,
                                  const platform::LocalDateTime& time);

// The temporary file of an archive being written: ".{destination's name}.partial"
// in the destination's canonical folder.
std::filesystem::path temporary_archive_path(const std::filesystem::path& canonical_folder,
                                             const std::filesystem::path& destination);

// Asks for the archive's destination in a save dialog titled `title`,
// proposing a name from `root` as given (not canonicalised) and the clock.
// The chosen path as text, or none when cancelled; fails as
// exact_path_text on a name that is not valid UTF-8.
Result<std::optional<std::string>> pick_backup_archive_path(platform::DialogService& dialogs,
                                                            const platform::WallClock& clock,
                                                            std::string_view title,
                                                            const std::filesystem::path& root,
                                                            BackupMode mode);

}  // namespace vaskel::backup
