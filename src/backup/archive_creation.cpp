#include "backup/archive_creation.hpp"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include "backup/backup_manifest.hpp"
#include "backup/database_verification.hpp"
#include "backup/detail/archive_writer.hpp"
#include "backup/source_listing.hpp"
#include "common/fill.hpp"
#include "common/path_names.hpp"
#include "common/saturating.hpp"
#include "common/text.hpp"
#include "library/locations.hpp"
#include "library/write_in_progress.hpp"
#include "platform/file_replacement.hpp"
#include "platform/local_time_text.hpp"

namespace vaskel::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPayloadFolder = "payload";
constexpr std::string_view kFileNameTime = "%Y-%m-%d_%H-%M-%S";

// The entry name of a listed file: "payload/" and its path below the base
// folder, prefixed "Engine Library/Database2/" in database mode, with "/"
// between components. A name that is not UTF-8 would come back from the
// archive under another name, and a backslash would be read back as a
// folder separator (two files could then share one name): both are refused.
Result<std::string> payload_entry_name(const fs::path& file, const fs::path& base, BackupMode mode) {
  if (!is_inside(file, base)) return fail("Cannot create a relative backup path.");
  const fs::path relative = file.lexically_relative(base);
  if (relative.empty() || relative == ".") return fail("Cannot create a relative backup path.");

  std::string name(kPayloadFolder);
  if (mode == BackupMode::Database) {
    name += fill_in("/{}/{}", library::kLibraryFolderName, library::kDatabaseFolderName);
  }
  for (const fs::path& part : relative) {
    const std::string& bytes = part.native();
    if (!is_valid_utf8(bytes)) {
      return fail(fill_in("Cannot add {} to the backup: its name is not valid UTF-8, so a restore "
                          "could not give it back under the same name.",
                          path_text(file)));
    }
    if (bytes.find('\\') != std::string::npos) {
      return fail(fill_in("Cannot add {} to the backup: its name holds a backslash, which a restore "
                          "would read as a folder separator.",
                          path_text(file)));
    }
    name += '/';
    name += bytes;
  }
  return name;
}

// What the first walk of the source found, before anything is written: its
// files (the walk fails without any), whether the library's databases are
// among them (the walk never follows a link, so a linked library or
// database folder, which the databases were checked through, is left out
// of it), and the first name that no entry could take.
struct SourceCheck {
  bool holds_databases = false;
  std::optional<Error> refused_name;
};

Result<SourceCheck> check_source(platform::FileSystem& files, const fs::path& root, BackupMode mode,
                                 const fs::path& base, const fs::path& database_folder) {
  SourceCheck check;
  auto listed = for_each_backup_source_file(files, root, mode, [&](const fs::path& file) -> Result<void> {
    check.holds_databases |= is_inside(file, database_folder) && library::is_db_file(file);
    if (!check.refused_name) {
      if (auto name = payload_entry_name(file, base, mode); !name) check.refused_name = std::move(name).error();
    }
    return {};
  });
  if (!listed) return std::move(listed).error();
  return check;
}

// The payload, listed once more and copied file by file as it is met; the
// manifest follows it, with the files and bytes copied.
Result<void> write_archive(platform::FileSystem& files, int fd, const fs::path& root, BackupMode mode,
                           const fs::path& base, BackupManifest& manifest) {
  detail::ArchiveWriter writer(files, fd);
  std::uint64_t total = 0;
  auto listed = for_each_backup_source_file(files, root, mode, [&](const fs::path& file) -> Result<void> {
    auto name = payload_entry_name(file, base, mode);
    if (!name) return std::move(name).error();
    const auto copied = writer.add_file(file, *name);
    if (!copied) return copied.error();
    total = saturating_add(total, *copied);
    return {};
  });
  if (!listed) return std::move(listed).error();
  manifest.file_count = *listed;
  manifest.total_bytes = total;
  return writer.finish(serialize_backup_manifest(manifest));
}

// Writes the archive under its temporary name, syncs it and its folder,
// and renames it to `destination`; whatever fails, the temporary file goes.
Result<void> write_and_publish(platform::FileSystem& files, const fs::path& folder, const fs::path& destination,
                               const std::function<Result<void>(int fd)>& write) {
  const fs::path temporary = temporary_archive_path(folder, destination);
  // A leftover of an earlier run, or anything else of that name. The name is
  // looked at itself: a link there is removed, never written through.
  if (files.link_status(temporary)) {
    if (const auto removed = files.remove_file(temporary); !removed) {
      return fail(fill_in("Cannot replace an incomplete backup: {}", removed.error().text()));
    }
  }
  auto archive = platform::ReplacementFile::create(files, temporary);
  if (!archive) return fail(fill_in("Cannot create the backup file: {}", archive.error().text()));

  if (auto written = write(archive->fd()); !written) return written;
  if (const auto finished = archive->finish(); !finished) {
    return fail(fill_in("Cannot finish the backup: {}", finished.error().text()));
  }
  if (const auto synced = files.sync_directory(folder); !synced) {
    return fail(fill_in("Cannot finish the backup: {}", synced.error().text()));
  }

  // A previous archive is replaced by the rename itself, in one step, so it
  // stays whole until the new one takes its name. Only a folder there
  // cannot be replaced.
  if (const auto existing = files.status(destination);
      existing && existing->type == platform::FileType::Directory) {
    return fail(fill_in("Cannot replace the selected backup file: {}", platform::OsError{EISDIR}.text()));
  }
  if (const auto published = archive->publish(destination); !published) {
    return fail(fill_in("Cannot publish the completed backup: {}", published.error().text()));
  }
  return {};
}

}  // namespace

void to_json(OrderedJson& json, const BackupArchiveResult& result) {
  json = OrderedJson{{"destination", result.destination},
                     {"mode", result.mode},
                     {"fileCount", result.file_count},
                     {"totalBytes", result.total_bytes},
                     {"databaseIntegrity", result.database_integrity},
                     {"createdAt", result.created_at}};
}

std::string proposed_archive_name(std::string_view source_name, BackupMode mode,
                                  const platform::LocalDateTime& time) {
  return fill_in("Vaskel_{}_{}_{}.{}", source_name, backup_mode_name(mode),
                 platform::format_local_time(time, kFileNameTime), kArchiveExtension);
}

fs::path temporary_archive_path(const fs::path& canonical_folder, const fs::path& destination) {
  return canonical_folder / fill_in(".{}.partial", last_component_text(destination).value_or(""));
}

Result<BackupArchiveResult> create_backup_archive(const BackupEnvironment& environment, const fs::path& root,
                                                  const std::string& destination, BackupMode mode,
                                                  const library::BusyBudget& budget) {
  platform::FileSystem& files = environment.files;

  // The source: a library, not in use, every database sound.
  const auto canonical_root = files.canonical(root);
  if (!canonical_root) {
    return fail(fill_in("Cannot resolve source media: {}", canonical_root.error().text()));
  }
  const auto library = library::resolve_library_root(*canonical_root);
  if (!library) return fail("The selected source no longer contains an Engine DJ library.");
  // A restore puts a complete payload in place of the target's whole
  // content and looks for "Engine Library" at its top: an archive of the
  // library folder (or its database folder) could never be restored.
  if (mode == BackupMode::Complete && *library != *canonical_root / library::kLibraryFolderName) {
    return fail("A complete backup needs the drive or folder that holds the Engine Library folder: a "
                "complete backup of the library folder itself could not be restored.");
  }
  const fs::path database_folder = *library / library::kDatabaseFolderName;
  // Before the companion files: a write of this process keeps side files of its own.
  auto copying = library::DatabaseInUse::copy(database_folder);
  if (!copying) return std::move(copying).error();
  if (!library::collect_companion_files(database_folder).active.empty()) {
    return fail("Close Engine DJ before creating a backup.");
  }
  auto integrity = verify_databases(database_folder, kArchiveVerificationMessages, budget);
  if (!integrity) return std::move(integrity).error();

  // The destination: an existing folder outside the source.
  const fs::path destination_path(destination);
  const auto parent = parent_folder(destination_path);
  if (!parent) return fail("Cannot determine the backup destination folder.");
  const auto folder = files.canonical(*parent);
  if (!folder) return fail(fill_in("Cannot resolve backup destination: {}", folder.error().text()));
  if (is_inside(*folder, *canonical_root)) return fail("Save the backup outside the Engine DJ source.");

  // What goes in, listed and named before anything is written; each file
  // is measured as it is copied.
  const fs::path base = *backup_base_folder(*canonical_root, mode);
  auto check = check_source(files, *canonical_root, mode, base, database_folder);
  if (!check) return std::move(check).error();
  if (mode == BackupMode::Complete && !check->holds_databases) {
    return fail("A complete backup does not follow links, and the Engine Library folder or its Database2 folder is "
                "one: the backup would hold no library. Back up the drive or folder the link leads to, or make a "
                "database backup.");
  }
  if (check->refused_name) return std::move(*check->refused_name);

  const std::string created_at = platform::rfc3339_text(environment.clock.now());
  BackupManifest manifest{.format = std::string(kManifestFormat),
                          .format_version = kManifestFormatVersion,
                          .application = std::string(kManifestApplication),
                          .application_version = std::string(environment.application_version),
                          .mode = mode,
                          .created_at = created_at,
                          .source = path_text(*canonical_root),
                          .source_name = backup_source_name(*canonical_root),
                          .database_integrity = *integrity};
  const auto write = [&](int fd) { return write_archive(files, fd, *canonical_root, mode, base, manifest); };
  if (auto published = write_and_publish(files, *folder, destination_path, write); !published) {
    return std::move(published).error();
  }
  return BackupArchiveResult{.destination = destination,
                             .mode = mode,
                             .file_count = manifest.file_count,
                             .total_bytes = manifest.total_bytes,
                             .database_integrity = manifest.database_integrity,
                             .created_at = created_at};
}

Result<std::optional<std::string>> pick_backup_archive_path(platform::DialogService& dialogs,
                                                            const platform::WallClock& clock,
                                                            std::string_view title, const fs::path& root,
                                                            BackupMode mode) {
  const auto chosen = dialogs.show({.kind = platform::DialogKind::SaveFile,
                                    .title = std::string(title),
                                    .filter = platform::FileFilter{"Vaskel backup", std::string(kArchiveExtension)},
                                    .proposed_name = proposed_archive_name(backup_source_name(root), mode,
                                                                           clock.now())});
  return chosen_path_text(chosen);
}

}  // namespace vaskel::backup
