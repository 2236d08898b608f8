/*
 * Makes a backup as a chain of steps in which the first failure ends the run: resolve and compare
 * the paths, make a new run folder, copy, check the copied databases, write the manifest, sync.
 * create_library_backup drives the chain. RunFolder owns the new folder and deletes it on any
 * return before keep(), so the steps need no cleanup of their own. LibraryCopier copies while the
 * tree is walked and counts what it copied, and those counts go into both the manifest and the
 * result.
 */
#include "backup/folder_backup.hpp"

#include <cerrno>
#include <cstddef>
#include <memory>
#include <optional>

#include "backup/backup_manifest.hpp"
#include "backup/database_verification.hpp"
#include "backup/detail/source_file.hpp"
#include "backup/detail/tree_walk.hpp"
#include "backup/library_backup_manifest.hpp"
#include "backup/source_listing.hpp"
#include "common/fill.hpp"
#include "common/path_names.hpp"
#include "common/saturating.hpp"
#include "common/text.hpp"
#include "library/locations.hpp"
#include "library/write_in_progress.hpp"
#include "platform/local_time_text.hpp"

namespace vaskel::backup {

namespace fs = std::filesystem;
using platform::FileType;

namespace {

// Whole seconds, so two runs within one second get the same name; make_run_folder tells them
// apart.
constexpr std::string_view kFolderTime = "%Y-%m-%d_%H-%M-%S";
constexpr std::string_view kSameMedia =
    "Choose a location outside the Engine DJ USB. A backup on the same media is not safe.";
constexpr VerificationMessages kCopyVerificationMessages{"Backup contains no SQLite database files.",
                                                         "Backup database {} verification returned: {}"};
// 1 MiB, the most that one read takes in.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// Runs in one second beyond this many are refused rather than searched on.
constexpr int kRunNameAttempts = 100;

// The run folder from its creation on: removed with everything in it unless
// the run completed, the removal's failure ignored. It is this run's own,
// never an earlier run's.
class RunFolder {
 public:
  // Makes nothing itself: construct it only for a folder this run has just made, since the
  // destructor deletes whatever stands at the path.
  RunFolder(platform::FileSystem& files, fs::path path) : files_(files), path_(std::move(path)) {}
  ~RunFolder() {
    if (!kept_) (void)files_.remove_all(path_);
  }
  // Two owners of one path would let the first one destroyed delete a folder the other had kept.
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const fs::path& path() const { return path_; }
  // To be called once nothing can fail any more; from then on the folder stays.
  void keep() { kept_ = true; }

 private:
  platform::FileSystem& files_;
  fs::path path_;
  bool kept_ = false;
};

// The root's last component with the separators replaced: "A:B" gives "A_B". Where there is no
// such text, or it is empty, kDefaultSourceName stands in, so a run's name never starts with its
// underscore.
std::string backup_label(const fs::path& canonical_root) {
  const std::string label = sanitize_backup_label(last_component_text(canonical_root).value_or(""));
  return label.empty() ? std::string(kDefaultSourceName) : label;
}

// "EngineDJ_Backups" under the destination, made when missing, and checked
// again once made: a link of that name could lead back into the source.
Result<fs::path> backups_folder(platform::FileSystem& files, const fs::path& destination,
                                const fs::path& root, const fs::path& library) {
  const fs::path folder = destination / kFolderBackupsName;
  // EEXIST is no failure here, because all runs to one destination share this folder.
  if (const auto made = files.make_directory(folder); !made && made.error().code != EEXIST) {
    return fail(fill_in("Cannot create backup destination: {}", made.error().text()));
  }
  const auto canonical = files.canonical(folder);
  if (!canonical) return fail(fill_in("Cannot create backup destination: {}", canonical.error().text()));
  // The caller tested the destination, but this folder may resolve to somewhere else, so both
  // tests are made again on the resolved path.
  if (is_inside(*canonical, root) || is_inside(*canonical, library)) return fail(std::string(kSameMedia));
  return *canonical;
}

// A run folder of a name no earlier run has: "{label}_{time}", then with
// "_2", "_3", ... added.
Result<fs::path> make_run_folder(platform::FileSystem& files, const fs::path& backups, const std::string& name) {
  // Making the folder is itself the test for a free name: looking first and making it afterwards
  // would let two runs settle on the same one. The first attempt uses the plain name, attempts 2
  // to 100 add their number.
  for (int attempt = 1;; ++attempt) {
    const fs::path run = backups / (attempt == 1 ? name : fill_in("{}_{}", name, attempt));
    const auto made = files.make_directory(run);
    if (made) return run;
    // Only a taken name is worth another attempt. After the hundredth, the text of that last
    // EEXIST is the reason reported.
    if (made.error().code != EEXIST || attempt == kRunNameAttempts) {
      return fail(fill_in("Cannot create backup destination: {}", made.error().text()));
    }
  }
}

// Copies every folder and regular file of the library into `copy`.
class LibraryCopier {
 public:
  // The paths are kept as references and must outlive the copier. The buffer is allocated once for
  // all files and left uninitialised, as only bytes that a read has filled are written out.
  LibraryCopier(platform::FileSystem& files, const fs::path& library, const fs::path& copy)
      : files_(files), library_(library), copy_(copy), buffer_(new std::byte[kBufferSize]) {}

  Result<void> run() {
    return detail::walk_tree(files_, library_, "Cannot read library folder: IO error for operation on {}: {}",
                             [this](const fs::path& path, const platform::DirectoryEntry& entry) {
                               return visit(path, entry.type);
                             });
  }

  std::uint64_t file_count() const { return file_count_; }
  std::uint64_t total_bytes() const { return total_bytes_; }

 private:
  // Folders are made and gone into, regular files copied. Links are never
  // followed; pipes, sockets and devices hold nothing to copy.
  Result<bool> visit(const fs::path& path, FileType type) {
    // The path below the library is put under the copy: with a library at /L, /L/a/b goes to a/b
    // in the copy. Its parent is already there, because the walk reports a folder before its
    // entries. The library folder itself is not reported, so the caller must have made `copy`.
    const fs::path target = copy_ / path.lexically_relative(library_);
    switch (type) {
      case FileType::Directory: {
        // Unlike in backups_folder, EEXIST is a failure here: the copy starts out empty, so
        // nothing should stand at the target yet.
        const auto made = files_.make_directory(target);
        if (!made) return fail(fill_in("Cannot create backup folder: {}", made.error().text()));
        return true;
      }
      case FileType::Regular: {
        auto copied = copy_file(path, target);
        if (!copied) return std::move(copied).error();
        return false;
      }
      case FileType::SymbolicLink:
      case FileType::Other: break;
    }
    return false;
  }

  Result<void> copy_file(const fs::path& source, const fs::path& target) {
    // Names the source file whichever side failed, the target's open, write and close included.
    const auto cannot = [&](const std::string& reason) {
      return fail(fill_in("Cannot copy {}: {}", path_text(source), reason));
    };
    auto in = detail::SourceFile::open(files_, source);
    if (!in) return cannot(in.error().message);
    auto out = files_.open_file(target, platform::OpenMode::CreateExclusive);
    if (!out) return cannot(out.error().text());
    const std::span<std::byte> buffer(buffer_.get(), kBufferSize);
    std::uint64_t offset = 0;
    for (;;) {
      // A read may return less than the buffer holds; only the bytes it gave are written, at the
      // running offset. A file of 2.5 MiB read in full buffers is written at 0, 1 MiB and 2 MiB.
      // An empty file ends at the first read and still leaves an empty copy, counted as one file
      // of 0 bytes.
      const auto count = in->read(buffer);
      if (!count) return cannot(count.error().message);
      if (*count == 0) break;
      if (auto written = files_.write_at(out->get(), offset, buffer.first(*count)); !written) {
        return cannot(written.error().text());
      }
      offset += *count;
    }
    // Closed by hand because a file system may report a failed write as late as here, and a
    // destructor could not pass that on. The counts below therefore take in completed copies only.
    if (const int failure = out->close(); failure != 0) return cannot(platform::OsError{failure}.text());
    ++file_count_;
    // Counts the bytes really copied, not the size the listing gave, so a file that changed in
    // between is still counted right.
    total_bytes_ = saturating_add(total_bytes_, offset);
    return {};
  }

  platform::FileSystem& files_;
  const fs::path& library_;
  const fs::path& copy_;
  std::unique_ptr<std::byte[]> buffer_;
  std::uint64_t file_count_ = 0;
  std::uint64_t total_bytes_ = 0;
};

// Used for a path in the new run folder. The close is checked as in copy_file, so a manifest that
// failed late is not taken for written.
Result<void> write_manifest(platform::FileSystem& files, const fs::path& path, const std::string& text) {
  const auto cannot = [](const platform::OsError& error) {
    return fail(fill_in("Cannot write backup manifest: {}", error.text()));
  };
  auto fd = files.open_file(path, platform::OpenMode::CreateExclusive);
  if (!fd) return cannot(fd.error());
  if (auto written = files.write_at(fd->get(), 0, std::as_bytes(std::span(text))); !written) {
    return cannot(written.error());
  }
  if (const int failure = fd->close(); failure != 0) return cannot(platform::OsError{failure});
  return {};
}

}  // namespace

void to_json(OrderedJson& json, const BackupResult& result) {
  json = OrderedJson{{"destination", result.destination},
                     {"fileCount", result.file_count},
                     {"totalBytes", result.total_bytes},
                     {"databaseIntegrity", result.database_integrity},
                     {"createdAt", result.created_at}};
}

// Working byte by byte does not harm UTF-8, since the bytes of a longer character all have their
// high bit set and match none of the three. The length stays the same: "A/B:C" becomes "A_B_C",
// and empty text stays empty.
std::string sanitize_backup_label(std::string_view text) {
  std::string label(text);
  for (char& c : label) {
    if (c == '/' || c == ':' || c == '\\') c = '_';
  }
  return label;
}

Result<BackupResult> create_library_backup(const BackupEnvironment& environment, const fs::path& root,
                                           const fs::path& destination) {
  platform::FileSystem& files = environment.files;

  // The source and the destination, apart.
  const auto canonical_root = files.canonical(root);
  if (!canonical_root) return fail(fill_in("Cannot resolve source media: {}", canonical_root.error().text()));
  const auto found = library::resolve_library_root(*canonical_root);
  if (!found) return fail("The selected source no longer contains an Engine DJ library.");
  // The library folder lies outside the chosen root when the root is its
  // database folder, or when it is a link: a destination inside it would
  // be copied into itself.
  const auto library = files.canonical(*found);
  if (!library) return fail(fill_in("Cannot resolve source media: {}", library.error().text()));
  const auto canonical_destination = files.canonical(destination);
  if (!canonical_destination) {
    return fail(fill_in("Cannot resolve backup destination: {}", canonical_destination.error().text()));
  }
  if (is_inside(*canonical_destination, *canonical_root) || is_inside(*canonical_destination, *library)) {
    return fail(std::string(kSameMedia));
  }
  // Before anything is made: a write of another command keeps it out.
  auto copying = library::DatabaseInUse::copy(*library / library::kDatabaseFolderName);
  if (!copying) return std::move(copying).error();

  // The run's folder, named after its one instant.
  const platform::LocalDateTime instant = environment.clock.now();
  const std::string created_at = platform::rfc3339_text(instant);
  const auto backups = backups_folder(files, *canonical_destination, *canonical_root, *library);
  if (!backups) return backups.error();
  const std::string run_name =
      fill_in("{}_{}", backup_label(*canonical_root), platform::format_local_time(instant, kFolderTime));
  const auto run_path = make_run_folder(files, *backups, run_name);
  if (!run_path) return run_path.error();
  // From here on each return before keep() removes the run folder. Nothing may come between its
  // creation and this line that could return early.
  RunFolder run(files, *run_path);
  const fs::path copy = run.path() / library::kLibraryFolderName;
  if (const auto made = files.make_directory(copy); !made) {
    return fail(fill_in("Cannot create backup destination: {}", made.error().text()));
  }

  // Holds references to `*library` and `copy`, both of which live to the end of this function.
  LibraryCopier copier(files, *library, copy);
  if (auto copied = copier.run(); !copied) return std::move(copied).error();
  // The copy is checked, not the source, so damage done while copying is found as well.
  auto checks = check_databases(copy / library::kDatabaseFolderName, kCopyVerificationMessages);
  if (!checks) return std::move(checks).error();
  // Must come before the manifest is built, which moves the checks out of `checks`.
  const std::string summary = verification_summary(checks->size());

  // Designated initialisers have to follow the order in which the struct declares its members.
  const LibraryBackupManifest manifest{.application = std::string(kManifestApplication),
                                       .application_version = std::string(environment.application_version),
                                       .created_at = created_at,
                                       .database_integrity = std::move(checks).value(),
                                       .file_count = copier.file_count(),
                                       .library = std::string(library::kLibraryFolderName),
                                       .source = path_text(*canonical_root),
                                       .total_bytes = copier.total_bytes()};
  // Comes after the checks, so a copy that failed them never gets a manifest.
  if (auto written = write_manifest(files, run.path() / kManifestEntryName,
                                    serialize_library_backup_manifest(manifest));
      !written) {
    return std::move(written).error();
  }
  // The backup is made to be relied on before the library changes: it is on
  // the disk before it is reported.
  if (const auto synced = files.sync_file_system(run.path()); !synced) {
    return fail(fill_in("Cannot write backup manifest: {}", synced.error().text()));
  }
  // Only after the sync: a run whose sync failed is removed like any other failed run.
  run.keep();
  return BackupResult{.destination = path_text(run.path()),
                      .file_count = manifest.file_count,
                      .total_bytes = manifest.total_bytes,
                      .database_integrity = summary,
                      .created_at = created_at};
}

}  // namespace vaskel::backup
