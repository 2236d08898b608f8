/*
 * Builds a small music library, backs it up in both modes and then alters it, so that a test can
 * restore an archive over a library that differs from it. Trees are compared as snapshots, maps
 * from relative path to content. The expected result comes from the last snapshot merged with the
 * payload that the unzip tool extracts, and lost_files looks for content that is in neither the
 * target nor the rollback folder.
 */
#include "backup/restore_test_support.hpp"

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "backup/archive_creation.hpp"
#include "backup/source_listing.hpp"

namespace vaskel::backup::testing_support {

namespace fs = std::filesystem;
using testing::FolderSnapshot;

namespace {

constexpr std::string_view kDatabaseFolder = "Engine Library/Database2";

// Links are not followed, so a link, a folder or a missing path gives nullopt. That never equals a
// string, which keeps a missing file distinct from an empty one.
std::optional<std::string> bytes_of(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The added slash keeps out siblings that merely share the prefix, and also the folder's own
// entry, which callers must test for separately.
bool in_database_folder(const std::string& relative) {
  return relative.starts_with(std::string(kDatabaseFolder) + "/");
}

}  // namespace

RestoreBench::RestoreBench(testing::EngineSchema schema) : library(schema) {
  library.add_playlist("Before");
  library.add_history_database("hm.db", 3);
  library.close();
  testing::make_tree(library.root(),
                     {"Music/Artist/Track.mp3=3000", "Music/Long.wav=2621440", "Music/Other.flac=10", "Music/empty/",
                      "Engine Library/Extra/data.bin=5", "System Volume Information/guid=4"});

  platform::SystemFileSystem plain;
  const BackupEnvironment writer{plain, clock, "1.5.4"};
  database_archive = out.path() / "database.vaskel-backup";
  complete_archive = out.path() / "complete.vaskel-backup";
  for (const auto& [mode, path] : {std::pair{BackupMode::Database, database_archive},
                                   std::pair{BackupMode::Complete, complete_archive}}) {
    const auto made = create_backup_archive(writer, library.root(), path.string(), mode);
    // Throwing here stops a test from running against an archive that was never made.
    if (!made) throw std::runtime_error(made.error().message);
  }

  // Every part changed since: the main database, the library's own
  // folder, the music, the database folder's other files.
  library.add_playlist("After");
  library.close();
  library.write_file("Engine Library/Extra/data.bin", "changed");
  library.write_file("Engine Library/Database2/notes.txt", "written after the backup");
  library.write_file("Music/new.mp3", "new");
  fs::remove(library.root() / "Music" / "Other.flac");
  // Taken after the changes, so it holds notes.txt and new.mp3 but not Other.flac: the state just
  // before a restore, not the one backed up.
  original = testing::snapshot_folder(library.root());
}

Result<RestoreResult> RestoreBench::restore(const fs::path& archive_path, const std::vector<fs::path>& mounts) {
  return restore_backup_archive(environment, mounts, archive_path.string(), library.root().string());
}

FolderSnapshot RestoreBench::restored_tree(BackupMode mode) const {
  const FolderSnapshot payload = payload_tree(archive(mode));
  FolderSnapshot tree = original;
  std::erase_if(tree, [&](const auto& entry) {
    if (mode == BackupMode::Database) return entry.first == kDatabaseFolder || in_database_folder(entry.first);
    // Without a slash, find gives npos and substr keeps the whole name. "Music/Artist/Track.mp3"
    // gives "Music", so a top-level entry stays or goes with everything below it.
    const std::string top = entry.first.substr(0, entry.first.find('/'));
    return !is_volume_entry(target() / top, target());
  });
  // insert never overwrites an existing key, so replaced paths must be erased first or their old
  // content would win.
  tree.insert(payload.begin(), payload.end());
  return tree;
}

FolderSnapshot payload_tree(const fs::path& archive) {
  const testing::TempDir unpacked;
  const CommandOutput unzipped =
      run_command("unzip -qq '" + archive.string() + "' -d '" + unpacked.path().string() + "' 2>&1");
  if (unzipped.status != 0) throw std::runtime_error("unzip failed: " + unzipped.output);
  return testing::snapshot_folder(unpacked.path() / "payload");
}

// An empty result means the trees are equal. The first pass finds missing and changed paths, the
// second those only in actual.
std::string tree_difference(const FolderSnapshot& actual, const FolderSnapshot& expected) {
  std::string lines;
  for (const auto& [path, content] : expected) {
    const auto found = actual.find(path);
    if (found == actual.end()) {
      lines += "missing " + path + "\n";
    } else if (found->second != content) {
      lines += "changed " + path + "\n";
    }
  }
  for (const auto& [path, content] : actual) {
    if (!expected.contains(path)) lines += "extra " + path + "\n";
  }
  return lines;
}

FolderSnapshot without_work_folders(const FolderSnapshot& snapshot) {
  FolderSnapshot kept;
  for (const auto& [path, content] : snapshot) {
    // Paths are relative to the root, so this drops top-level work folders together with their
    // contents.
    if (!path.starts_with(kRestoreWorkFolderPrefix)) kept.emplace(path, content);
  }
  return kept;
}

std::vector<std::string> lost_files(const FolderSnapshot& original, const fs::path& target, const fs::path& rollback,
                                    BackupMode mode) {
  std::vector<std::string> lost;
  for (const auto& [relative, content] : original) {
    if (content == "<folder>" || content.starts_with("<link to ")) continue;
    if (bytes_of(target / relative) == content) continue;
    // Stays empty for a file outside the database folder in Database mode, which then counts as
    // lost unless the target still has its content.
    std::optional<fs::path> waiting;
    if (mode == BackupMode::Complete) waiting = rollback / relative;
    if (mode == BackupMode::Database && in_database_folder(relative)) {
      // Here the rollback folder stands for the database folder itself: the prefix has 24
      // characters, so substr(25) turns "Engine Library/Database2/notes.txt" into "notes.txt".
      waiting = rollback / relative.substr(kDatabaseFolder.size() + 1);
    }
    if (waiting && bytes_of(*waiting) == content) continue;
    lost.push_back(relative);
  }
  return lost;
}

}  // namespace vaskel::backup::testing_support
