/*
 * Opens a backup archive, takes out its manifest entry and checks it step by step before the
 * values reach a caller. read_backup_manifest covers the whole way from file to parsed manifest,
 * stopping at the first step that fails; inspect_backup_archive repacks that result together with
 * the path it was given. The size limit is applied twice, first to the recorded size and then to
 * the bytes as they are decompressed. The file dialog at the end is independent of this and only
 * yields a path.
 */
#include "backup/archive_inspection.hpp"

#include <array>
#include <cstddef>

#include "backup/archive_creation.hpp"
#include "backup/detail/archive_reader.hpp"
#include "common/fill.hpp"
#include "common/path_names.hpp"
#include "common/text.hpp"

namespace vaskel::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRecordedTooLarge =
    "Cannot read the backup manifest: its entry holds {} bytes, more than the {} bytes a manifest may have";
constexpr std::string_view kInflatedTooLarge =
    "Cannot read the backup manifest: its entry holds more than the {} bytes a manifest may have";

// The whole decompressed entry, refused once it passes the limit: the size
// the directory records may not be the size the data has.
Result<std::string> read_manifest_entry(detail::ArchiveEntryReader& entry) {
  std::string bytes;
  std::array<std::byte, 16384> buffer;
  for (;;) {
    const auto count = entry.read(buffer);
    if (!count) return fail(fill_in("Cannot read the backup manifest: {}", count.error().message));
    // A read of zero bytes marks the end of the entry. An empty entry therefore gives an empty
    // string, which is left to the parser to judge.
    if (*count == 0) return bytes;
    // Checked before appending, so the text never outgrows the limit: 64 full buffers of 16384
    // bytes make exactly 1048576 and pass, and one byte more is refused.
    if (bytes.size() + *count > kManifestSizeLimit) return fail(fill_in(kInflatedTooLarge, kManifestSizeLimit));
    bytes.append(reinterpret_cast<const char*>(buffer.data()), *count);
  }
}

}  // namespace

void to_json(OrderedJson& json, const BackupInspection& inspection) {
  json = OrderedJson{{"path", inspection.path},
                     {"mode", inspection.mode},
                     {"createdAt", inspection.created_at},
                     {"source", inspection.source},
                     {"sourceName", inspection.source_name},
                     {"fileCount", inspection.file_count},
                     {"totalBytes", inspection.total_bytes},
                     {"databaseIntegrity", inspection.database_integrity}};
}

Result<BackupManifest> read_backup_manifest(platform::FileSystem& files, const fs::path& archive_path) {
  auto fd = files.open_file(archive_path, platform::OpenMode::ReadRegular);
  if (!fd) return fail(fill_in("Cannot open the selected backup: {}", fd.error().text()));
  auto archive = detail::ArchiveReader::open(std::move(fd).value());
  if (!archive) {
    return fail(fill_in("The selected file is not a valid Vaskel backup: {}", archive.error().message));
  }

  const auto index = archive->locate(kManifestEntryName);
  if (!index) return fail("The selected file has no Vaskel backup manifest.");
  auto entry = archive->open_entry(*index);
  // An entry that is found but cannot be opened is reported in the same words as a missing one.
  if (!entry) return fail("The selected file has no Vaskel backup manifest.");
  // The recorded size is optional. When it is absent or too small, the running count in
  // read_manifest_entry still enforces the limit.
  if (const auto size = archive->recorded_size(*index); size && *size > kManifestSizeLimit) {
    return fail(fill_in(kRecordedTooLarge, *size, kManifestSizeLimit));
  }
  const auto bytes = read_manifest_entry(*entry);
  if (!bytes) return bytes.error();

  auto manifest = parse_backup_manifest(*bytes);
  if (!manifest) return fail(fill_in("The backup manifest is invalid: {}", manifest.error().message));
  // A manifest can parse and still be of a format or version that is not accepted, so this gets a
  // message of its own, apart from the one for an invalid manifest.
  if (!is_supported_manifest(*manifest)) {
    return fail("This backup format is not supported by this Vaskel version.");
  }
  return manifest;
}

Result<BackupInspection> inspect_backup_archive(platform::FileSystem& files, const std::string& path) {
  auto manifest = read_backup_manifest(files, fs::path(path));
  // The messages of read_backup_manifest pass through unchanged. Below, the strings are moved out
  // of the local manifest, so it must not be read after that.
  if (!manifest) return std::move(manifest).error();
  return BackupInspection{.path = path,
                          .mode = manifest->mode,
                          .created_at = std::move(manifest->created_at),
                          .source = std::move(manifest->source),
                          .source_name = std::move(manifest->source_name),
                          .file_count = manifest->file_count,
                          .total_bytes = manifest->total_bytes,
                          .database_integrity = std::move(manifest->database_integrity)};
}

Result<std::optional<std::string>> pick_backup_archive(platform::DialogService& dialogs,
                                                       std::string_view title) {
  // The filter uses the extension that proposed_archive_name puts on new archives, so the open
  // dialog looks for the names the save dialog proposes.
  const auto chosen =
      dialogs.show({.kind = platform::DialogKind::OpenFile,
                    .title = std::string(title),
                    .filter = platform::FileFilter{"Vaskel backup", std::string(kArchiveExtension)}});
  return chosen_path_text(chosen);
}

}  // namespace vaskel::backup
