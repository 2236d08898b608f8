/*
 * Checks how a backup archive is looked at before it is used: inspect_backup_archive must answer
 * what the manifest says, or a message that tells the reason for refusing. One test inspects an
 * archive made by create_backup_archive; the others build small zips with write_raw_zip, whose
 * manifest comes from sample_manifest through manifest_text, where a test can bend the JSON. The
 * refusals run from a table whose cases share one path, so each case makes its file just before it
 * is inspected. Descriptor counts and folder snapshots taken around the call show that inspection
 * leaves nothing open and nothing behind. The last test covers the dialog that picks the archive.
 */
#include "backup/archive_inspection.hpp"

#include <gtest/gtest.h>


#include "backup/archive_creation.hpp"
#include "backup/archive_test_support.hpp"
#include "platform/scripted_dialogs.hpp"
#include "support/folder_files.hpp"
#include "support/raw_zip.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::backup {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using platform::FileOperation;
using testing::EngineSchema;
using testing::RawZipEntry;
using testing_support::ArchiveBench;

// The counts describe no archive built here. A file count of 5 or the source name "E" in an
// inspection can therefore only have come from this manifest, which the tests on handmade zips
// rely on.
BackupManifest sample_manifest() {
  return {.format = "Vaskel Backup",
          .format_version = 1,
          .application = "Vaskel",
          .application_version = "1.5.4",
          .mode = BackupMode::Database,
          .created_at = "2025-03-07T21:05:09+01:00",
          .source = "/media/dj/E",
          .source_name = "E",
          .file_count = 5,
          .total_bytes = 1234,
          .database_integrity = "ok (1 databases)"};
}

std::string manifest_text(const std::function<void(ordered_json&)>& edit = {}) {
  ordered_json object = ordered_json(sample_manifest());
  // A default-made std::function converts to false, and calling it would throw
  // std::bad_function_call.
  if (edit) edit(object);
  return object.dump(2);
}

TEST(BackupArchiveInspection, ReadsBackTheManifestOfAnArchiveItWrote) {
  ArchiveBench bench(EngineSchema::V3_0_2);
  bench.library.write_file("Music/a.mp3", "audio");
  const fs::path archive = bench.out.path() / "set.vaskel-backup";
  const auto created = create_backup_archive(bench.environment, bench.library.root(), archive.string(),
                                             BackupMode::Complete);
  ASSERT_TRUE(created.ok()) << created.error().message;

  // The path as given, not made canonical.
  const std::string given = (bench.out.path() / "." / "set.vaskel-backup").string();
  // A new recording layer over the real file system. The archive was created through bench.files,
  // so the calls recorded here are those of the inspection alone.
  platform::FaultyFileSystem files(bench.real);
  const std::size_t descriptors = testing_support::open_descriptors();
  const auto inspection = inspect_backup_archive(files, given);
  // Counted while the inspection result is still alive, so the result itself may not hold the
  // archive open either.
  EXPECT_EQ(testing_support::open_descriptors(), descriptors);
  ASSERT_TRUE(inspection.ok()) << inspection.error().message;
  // Creation time and total bytes are taken from the creation's own answer, so the two operations
  // must agree on them; the file count, source name and integrity text are fixed expectations.
  EXPECT_EQ(*inspection, (BackupInspection{.path = given,
                                           .mode = BackupMode::Complete,
                                           .created_at = created->created_at,
                                           .source = bench.library.root().string(),
                                           .source_name = "drive",
                                           .file_count = 2,
                                           .total_bytes = created->total_bytes,
                                           .database_integrity = "ok (1 databases)"}));
  // One file opened for reading, and nothing else asked of the disk.
  EXPECT_EQ(files.calls(), (std::vector<std::pair<FileOperation, fs::path>>{{FileOperation::OpenFile, given}}));
}

TEST(BackupArchiveInspection, AcceptsAManifestStoredOrPlacedAnywhereAndPaysNoHeedToThePayload) {
  testing::TempDir dir;
  platform::SystemFileSystem files;
  const fs::path archive = dir.path() / "x.vaskel-backup";
  // Stored, after the payload entries, with a damaged payload entry
  // counting fewer files than the manifest says.
  testing::write_raw_zip(archive, {{.name = "payload/Engine Library/Database2/m.db", .data = "not sqlite"},
                                   {.name = "backup-manifest.json",
                                    .data = manifest_text([](ordered_json& o) { o["application"] = "Other"; })}});
  const auto inspection = inspect_backup_archive(files, archive.string());
  ASSERT_TRUE(inspection.ok()) << inspection.error().message;
  // The manifest's 5 is reported although the zip holds a single payload entry, and the
  // application "Other" does not lead to a refusal.
  EXPECT_EQ(inspection->file_count, 5u);
  EXPECT_EQ(inspection->source_name, "E");
}

TEST(BackupArchiveInspection, RefusesWhatIsNoBackupOfThisSystem) {
  testing::TempDir dir;
  platform::SystemFileSystem files;
  const fs::path archive = dir.path() / "x.vaskel-backup";
  // The file is made by a function and not in advance, because the cases write to the same path
  // and would overwrite one another.
  struct Case {
    std::string name;
    std::function<void()> make;
    std::string message;
  };
  // The entries are captured by copy, since the returned function runs in the loop below, long
  // after this call's parameter is gone. The path can be captured by reference because it outlives
  // the table.
  const auto zip_of = [&](std::vector<RawZipEntry> entries) {
    return [&archive, entries] { testing::write_raw_zip(archive, entries); };
  };
  // Compressed, so the cases built with it also pass through inflation; the cases that spell out
  // their entry without deflate are stored.
  const auto manifest = [](std::string text) { return RawZipEntry{.name = "backup-manifest.json", .data = text, .deflate = true}; };
  // The size limit is 1048576 bytes (1 << 20) and is tested twice. A claimed 2000000000 bytes is
  // refused with that number in the message. An entry that claims 100 bytes but inflates to 3 <<
  // 20 = 3145728 gets past its claim and is refused without a total. In the duplicate key case,
  // column 36 is the closing quote of the second "format": the first key and its value, with their
  // punctuation, take columns 2 to 28, and the second key takes 29 to 36.
  const Case cases[] = {
      {"a text file", [&] { testing::make_tree(dir.path(), {"x.vaskel-backup=300"}); },
       "The selected file is not a valid Vaskel backup: Not a zip archive"},
      {"no manifest", zip_of({{.name = "payload/m.db", .data = "x"}}), "The selected file has no Vaskel backup manifest."},
      {"the manifest in a folder", zip_of({{.name = "x/backup-manifest.json", .data = manifest_text()}}),
       "The selected file has no Vaskel backup manifest."},
      {"the manifest's name in other letters", zip_of({{.name = "Backup-Manifest.json", .data = manifest_text()}}),
       "The selected file has no Vaskel backup manifest."},
      {"another format version",
       zip_of({manifest(manifest_text([](ordered_json& o) { o["formatVersion"] = 2; }))}),
       "This backup format is not supported by this Vaskel version."},
      {"the format in other letters",
       zip_of({manifest(manifest_text([](ordered_json& o) { o["format"] = "Vaskel backup"; }))}),
       "This backup format is not supported by this Vaskel version."},
      {"a field missing", zip_of({manifest(manifest_text([](ordered_json& o) { o.erase("databaseIntegrity"); }))}),
       "The backup manifest is invalid: missing field `databaseIntegrity` at line 12 column 1"},
      {"a key given twice", zip_of({manifest(R"({"format": "Vaskel Backup", "format": "Vaskel Backup"})")}),
       "The backup manifest is invalid: duplicate field `format` at line 1 column 36"},
      {"a huge manifest entry",
       zip_of({{.name = "backup-manifest.json", .data = "{}", .claimed_uncompressed_size = 2'000'000'000}}),
       "Cannot read the backup manifest: its entry holds 2000000000 bytes, more than the 1048576 bytes a manifest "
       "may have"},
      {"a manifest that inflates past the limit",
       zip_of({{.name = "backup-manifest.json", .data = std::string(3 << 20, ' '), .deflate = true,
                .claimed_uncompressed_size = 100}}),
       "Cannot read the backup manifest: its entry holds more than the 1048576 bytes a manifest may have"},
      {"a damaged manifest entry",
       zip_of({{.name = "backup-manifest.json", .data = manifest_text(), .claimed_uncompressed_size = 10}}),
       "Cannot read the backup manifest: Zip archive inconsistent"},
      {"no such file", [&] { fs::remove(archive); },
       "Cannot open the selected backup: No such file or directory (os error 2)"},
      {"a folder", [&] { fs::remove(archive), fs::create_directory(archive); },
       "Cannot open the selected backup: Is a directory (os error 21)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all copes with a file, a folder or nothing at the path, so the cases do not depend on
    // their order.
    fs::remove_all(archive);
    c.make();
    // Taken after make(), so the snapshot includes the case's own file and a change to that file
    // would show too.
    const auto before = testing::snapshot_folder(dir.path());
    const std::size_t descriptors = testing_support::open_descriptors();
    const auto inspection = inspect_backup_archive(files, archive.string());
    EXPECT_EQ(testing_support::open_descriptors(), descriptors);  // the archive is closed on every path
    // Stops the test here on a success, because the next line reads the error.
    ASSERT_FALSE(inspection.ok());
    EXPECT_EQ(inspection.error().message, c.message);
    EXPECT_EQ(testing::snapshot_folder(dir.path()), before);  // nothing extracted, nothing left
  }
}

TEST(BackupArchivePicker, OffersVaskelBackupsInAnOpenDialog) {
  platform::ScriptedDialogs dialogs;
  dialogs.add_answer(fs::path("/home/dj/set.vaskel-backup"));
  // The star unwraps the call's result and leaves an optional path. The one scripted answer is
  // used up by the first call, so the second returns an empty optional and not an error.
  EXPECT_EQ(*pick_backup_archive(dialogs, "Pick one"), "/home/dj/set.vaskel-backup");
  EXPECT_EQ(*pick_backup_archive(dialogs, "Pick one"), std::nullopt);
  const platform::DialogRequest expected{.kind = platform::DialogKind::OpenFile,
                                         .title = "Pick one",
                                         .filter = platform::FileFilter{"Vaskel backup", "vaskel-backup"}};
  // Both calls must have asked for the same dialog, the one without an answer included.
  EXPECT_EQ(dialogs.shown(), (std::vector<platform::DialogRequest>{expected, expected}));
}

}  // namespace
}  // namespace vaskel::backup
