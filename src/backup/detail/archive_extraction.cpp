#include "backup/detail/archive_extraction.hpp"

#include <array>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "backup/backup_manifest.hpp"
#include "backup/database_verification.hpp"
#include "backup/detail/archive_reader.hpp"
#include "backup/detail/payload_paths.hpp"
#include "common/fill.hpp"
#include "common/saturating.hpp"
#include "common/text.hpp"
#include "library/locations.hpp"

namespace vaskel::backup::detail {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPayloadMismatch = "The backup payload does not match its manifest.";
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

struct PlannedFile {
  std::uint64_t index = 0;  // in the central directory
  fs::path relative;        // below the staging folder
};

// Every entry checked against the manifest's counts and the name rules, in
// index order, before anything is written. The counts use the sizes the
// directory records; the copying holds the bytes to them again.
Result<std::vector<PlannedFile>> plan_files(const ArchiveReader& archive, const ExtractionPlan& plan) {
  std::vector<PlannedFile> planned;
  PayloadPathSet paths(plan.ignores_letter_case);
  std::uint64_t bytes = 0;
  for (std::uint64_t index = 0; index < archive.entry_count(); ++index) {
    const auto info = archive.entry_info(index);
    if (!info) return fail(fill_in("Cannot read backup item {}: {}", index, info.error().message));
    if (info->name == kManifestEntryName) continue;
    const bool folder = is_folder_entry_name(info->name);
    if (folder) {
      if (auto safe = check_entry_name_is_safe(info->name); !safe) return std::move(safe).error();
    }
    if (records_special_file(info->unix_mode, folder)) {
      return fail(fill_in("The backup contains {}, which is a link or special file: a restore makes only "
                          "folders and regular files.",
                          lossy_utf8(info->name)));
    }
    if (folder) continue;
    const std::uint64_t size = info->size.value_or(0);
    if (planned.size() >= plan.file_count || saturating_add(bytes, size) > plan.total_bytes) {
      return fail(std::string(kPayloadMismatch));
    }
    auto relative = payload_file_path(info->name);
    if (!relative) return std::move(relative).error();
    if (auto added = paths.add(*relative); !added) return std::move(added).error();
    bytes = saturating_add(bytes, size);
    planned.push_back({index, std::move(relative).value()});
  }
  return planned;
}

// Writes the planned files, keeping count of the files and bytes written.
class Extractor {
 public:
  Extractor(platform::FileSystem& files, const ArchiveReader& archive, const ExtractionPlan& plan,
            const fs::path& staging)
      : files_(files), archive_(archive), plan_(plan), staging_(staging), buffer_(new std::byte[kBufferSize]) {}

  Result<void> extract(const PlannedFile& file) {
    auto entry = archive_.open_entry(file.index);
    if (!entry) return fail(fill_in("Cannot read backup item {}: {}", file.index, entry.error().message));
    if (auto made = make_parent_folders(file.relative); !made) return made;

    const fs::path output = staging_ / file.relative;
    const auto cannot = [&](const std::string& reason) {
      return fail(fill_in("Cannot restore {}: {}", path_text(output), reason));
    };
    // New, never through a link, never over a file: two entries can never
    // meet in one file, whatever the file system makes of their names.
    auto fd = files_.open_file(output, platform::OpenMode::CreateExclusive);
    if (!fd) return cannot(fd.error().text());
    const std::span<std::byte> buffer(buffer_.get(), kBufferSize);
    std::uint64_t offset = 0;
    for (;;) {
      const auto count = entry->read(buffer);
      if (!count) return cannot(count.error().message);
      if (*count == 0) break;
      // More bytes than the manifest counts for the whole payload: the
      // archive lies about its sizes, and nothing more is written.
      if (saturating_add(bytes_, *count) > plan_.total_bytes) return fail(std::string(kPayloadMismatch));
      if (auto written = files_.write_at(fd->get(), offset, buffer.first(*count)); !written) {
        return cannot(written.error().text());
      }
      offset += *count;
      bytes_ += *count;
    }
    if (const int failure = fd->close(); failure != 0) return cannot(platform::OsError{failure}.text());
    ++file_count_;
    return {};
  }

  bool matches_manifest() const { return file_count_ == plan_.file_count && bytes_ == plan_.total_bytes; }

 private:
  // Each folder on the way, made once. Everything below the staging folder
  // was made by this extraction, so no link can stand in the way.
  Result<void> make_parent_folders(const fs::path& relative) {
    fs::path folder;
    for (auto part = relative.begin(); std::next(part) != relative.end(); ++part) {
      folder /= *part;
      if (made_.contains(folder)) continue;
      const fs::path path = staging_ / folder;
      if (auto made = files_.make_directory(path); !made) {
        // A file system that ignores letter case may find "music" made as
        // "Music" already: the same folder, which is fine.
        const auto existing = files_.link_status(path);
        if (made.error().code != EEXIST || !existing || existing->type != platform::FileType::Directory) {
          return fail(fill_in("Cannot create restore folder: {}", made.error().text()));
        }
      }
      made_.insert(folder);
    }
    return {};
  }

  platform::FileSystem& files_;
  const ArchiveReader& archive_;
  const ExtractionPlan& plan_;
  const fs::path& staging_;
  std::unique_ptr<std::byte[]> buffer_;
  std::set<fs::path> made_;
  std::uint64_t file_count_ = 0;
  std::uint64_t bytes_ = 0;  // never past plan_.total_bytes
};

}  // namespace

Result<void> extract_backup_archive(platform::FileSystem& files, const fs::path& archive_path,
                                    const ExtractionPlan& plan, const fs::path& staging) {
  auto fd = files.open_file(archive_path, platform::OpenMode::ReadRegular);
  if (!fd) return fail(fill_in("Cannot open the backup: {}", fd.error().text()));
  auto archive = ArchiveReader::open(std::move(fd).value());
  if (!archive) return fail(fill_in("Cannot read the backup archive: {}", archive.error().message));

  const auto planned = plan_files(*archive, plan);
  if (!planned) return planned.error();
  Extractor extractor(files, *archive, plan, staging);
  for (const PlannedFile& file : *planned) {
    if (auto extracted = extractor.extract(file); !extracted) return extracted;
  }
  if (!extractor.matches_manifest()) {
    return fail("The backup payload is incomplete or does not match its manifest.");
  }

  // The staged files are on the disk before anything of the target moves:
  // after a crash in the swap, the restored copy is whole.
  if (const auto synced = files.sync_file_system(staging); !synced) {
    return fail(fill_in("Cannot save the restored files on the restore target: {}", synced.error().text()));
  }
  const auto integrity =
      verify_databases(staging / library::kLibraryFolderName / library::kDatabaseFolderName,
                       kRestoreVerificationMessages);
  if (!integrity) return integrity.error();
  return {};
}

}  // namespace vaskel::backup::detail
