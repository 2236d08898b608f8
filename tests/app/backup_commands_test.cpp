// The archive, restore and folder-backup commands through the product's
// command table: their arguments in order, their dialogs, and their answers
// as the page gets them.
#include <gtest/gtest.h>

#include <regex>

#include "common/json.hpp"
#include "support/engine_library.hpp"
#include "support/fixture_files.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::RecordedAnswer;
using testing::TestHost;

// A refused call is answered with its message as a JSON string, so the expected text goes through
// the same serializer and gets the same quotes and escapes.
std::string rejection(const std::string& message) { return compact_json(OrderedJson(message)); }

// A round trip: one command writes the archive, the other reads it back. Both answers are compared
// as whole JSON text, so the order of the fields is checked along with their values.
TEST(BackupArchiveCommands, WriteAnArchiveAndInspectItBack) {
  testing::EngineLibrary library(testing::EngineSchema::V3_0_2);
  library.close();
  vaskel::testing::TempDir out;
  const std::string destination = (out.path() / "set.vaskel-backup").string();
  TestHost host;

  const RecordedAnswer created = host.invoke(
      "create_backup_archive", {{"root", library.root().string()}, {"destination", destination}, {"mode", "database"}});
  // Stops here on a refusal, because a refused answer parses to a plain string and looking up
  // createdAt in it would throw.
  ASSERT_TRUE(created.resolved) << created.json;
  const json result = json::parse(created.json);
  const std::string created_at = result["createdAt"].get<std::string>();
  // The time must carry a numeric offset, and its fraction is either absent or exactly 3, 6 or 9
  // digits long. 2030-01-02T03:04:05.678+01:00 passes; the same time ending in Z, or with two
  // fraction digits, does not.
  EXPECT_TRUE(std::regex_match(created_at,
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?[+-]\d\d:\d\d)")))
      << created_at;
  // In database mode the one file counted is the main database, so its size on disk is the whole
  // total.
  const std::uint64_t total = fs::file_size(library.main_database());
  // createdAt is copied from the answer itself, since the clock can't be predicted. Its form was
  // checked above, and this comparison settles the other fields and their order.
  EXPECT_EQ(created.json, compact_json(OrderedJson{{"destination", destination},
                                                   {"mode", "database"},
                                                   {"fileCount", 1},
                                                   {"totalBytes", total},
                                                   {"databaseIntegrity", "ok (1 databases)"},
                                                   {"createdAt", created_at}}));

  // The same createdAt is expected again, so inspection has to report the time stored at creation
  // and not the time of the inspection.
  const RecordedAnswer inspected = host.invoke("inspect_backup_archive", {{"path", destination}});
  ASSERT_TRUE(inspected.resolved) << inspected.json;
  EXPECT_EQ(inspected.json,
            compact_json(OrderedJson{{"path", destination},
                                     {"mode", "database"},
                                     {"createdAt", created_at},
                                     {"source", library.root().string()},
                                     {"sourceName", "drive"},
                                     {"fileCount", 1},
                                     {"totalBytes", total},
                                     {"databaseIntegrity", "ok (1 databases)"}}));
}

// Several cases carry more than one bad argument, to show that the first in reading order answers.
// The first case lacks root and also has the number 1 for mode, yet only root is named. The cases
// with a /no/such path have arguments that can all be read, so their message comes from the
// command's body.
TEST(BackupArchiveCommands, ReadTheirArgumentsInOrderAndPassTheBodiesMessages) {
  TestHost host;
  const struct {
    std::string command;
    // A call without arguments is spelled json::object(), because an empty pair of braces would
    // make a JSON null. The mode given as an object, complete with a null value, is also read:
    // that case gets as far as the missing source folder.
    json args;
    std::string message;
  } cases[] = {
      {"create_backup_archive", {{"destination", "/x"}, {"mode", 1}},
       "invalid args `root` for command `create_backup_archive`: command create_backup_archive missing "
       "required key root"},
      {"create_backup_archive", {{"root", "/r"}, {"mode", 1}},
       "invalid args `destination` for command `create_backup_archive`: command create_backup_archive "
       "missing required key destination"},
      {"create_backup_archive", {{"root", "/r"}, {"destination", "/x"}, {"mode", "full"}},
       "invalid args `mode` for command `create_backup_archive`: unknown variant `full`, expected "
       "`database` or `complete`"},
      {"create_backup_archive", {{"root", "/no/such/root"}, {"destination", "/x"}, {"mode", {{"complete", nullptr}}}},
       "Cannot resolve source media: No such file or directory (os error 2)"},
      {"pick_backup_archive_path", {{"root", "/r"}, {"mode", "Database"}, {"language", "sk"}},
       "invalid args `mode` for command `pick_backup_archive_path`: unknown variant `Database`, expected "
       "`database` or `complete`"},
      {"pick_backup_archive_path", {{"root", "/r"}, {"mode", "database"}, {"language", 2}},
       "invalid args `language` for command `pick_backup_archive_path`: invalid type: integer `2`, expected "
       "a string"},
      {"pick_backup_archive", {{"language", false}},
       "invalid args `language` for command `pick_backup_archive`: invalid type: boolean `false`, expected a "
       "string"},
      {"inspect_backup_archive", json::object(),
       "invalid args `path` for command `inspect_backup_archive`: command inspect_backup_archive missing "
       "required key path"},
      {"inspect_backup_archive", {{"path", "/no/such/archive.vaskel-backup"}},
       "Cannot open the selected backup: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    // Names the failing row, since all of them share the two checks below.
    SCOPED_TRACE(c.command + " " + c.args.dump());
    const RecordedAnswer answer = host.invoke(c.command, c.args);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.json, rejection(c.message));
  }
  // The pick commands in the table must refuse a bad mode or language before they open a dialog.
  EXPECT_TRUE(host.scripted_dialogs().shown().empty());
}

// Each scripted answer serves one dialog. A dialog that finds none left counts as cancelled, which
// the page gets as null. So the four calls alternate between a chosen path and a cancelled dialog,
// and the requests they made are examined afterwards.
TEST(BackupArchiveCommands, AskForTheArchiveInLocalizedDialogs) {
  TestHost host;
  host.scripted_dialogs().add_answer(fs::path("/home/dj/Backups/new.vaskel-backup"));
  // The proposed name comes from the last part of the root: the closing slash is dropped and the
  // colon replaced, so /media/dj/E:1/ gives E_1.
  const RecordedAnswer saved =
      host.invoke("pick_backup_archive_path", {{"root", "/media/dj/E:1/"}, {"mode", "complete"}, {"language", "sk"}});
  EXPECT_TRUE(saved.resolved);
  EXPECT_EQ(saved.json, R"("/home/dj/Backups/new.vaskel-backup")");
  // The root / has no last part to name the file after, so Engine_Media takes its place. The
  // language is left out as well, which is allowed and gives the English title.
  const RecordedAnswer cancelled = host.invoke("pick_backup_archive_path", {{"root", "/"}, {"mode", "database"}});
  EXPECT_EQ(cancelled.json, "null");
  host.scripted_dialogs().add_answer(fs::path("/home/dj/Backups/old.vaskel-backup"));
  EXPECT_EQ(host.invoke("pick_backup_archive", {{"language", "de"}}).json, R"("/home/dj/Backups/old.vaskel-backup")");
  EXPECT_EQ(host.invoke("pick_backup_archive").json, "null");

  const auto shown = host.scripted_dialogs().shown();
  // Must hold before the requests are indexed. They stand in call order: save in Slovak, save in
  // the default language, open in German, open in the default language.
  ASSERT_EQ(shown.size(), 4u);
  const platform::FileFilter filter{"Vaskel backup", "vaskel-backup"};
  EXPECT_EQ(shown[0].kind, platform::DialogKind::SaveFile);
  EXPECT_EQ(shown[0].title, "Uložiť zálohu Vaskel mimo zdroja");
  EXPECT_EQ(shown[0].filter, filter);
  // The moment of the call is part of the name, so just its shape is matched, as in
  // _2030-01-02_03-04-05.vaskel-backup.
  const std::string stamp = R"(_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.vaskel-backup)";
  EXPECT_TRUE(std::regex_match(shown[0].proposed_name, std::regex("Vaskel_E_1_complete" + stamp)))
      << shown[0].proposed_name;
  EXPECT_EQ(shown[1].title, "Save the Vaskel backup outside the source");
  EXPECT_TRUE(std::regex_match(shown[1].proposed_name, std::regex("Vaskel_Engine_Media_database" + stamp)))
      << shown[1].proposed_name;
  // The title is taken from the request itself, so this compares everything else: the kind, the
  // filter, and that the remaining fields, the proposed name among them, keep their defaults.
  EXPECT_EQ(shown[2], (platform::DialogRequest{.kind = platform::DialogKind::OpenFile,
                                               .title = std::string(shown[2].title),
                                               .filter = filter}));
  EXPECT_NE(shown[2].title, shown[3].title);  // German, then English
  EXPECT_EQ(shown[3].title, "Select a Vaskel backup to restore");
}


// Archives the library, changes it, then restores over the same root. Whatever was added after the
// archive has to be gone again.
TEST(RestoreCommands, RestoreAnArchiveTheCommandsWrote) {
  testing::EngineLibrary library(testing::EngineSchema::V3_0_2);
  library.add_playlist("Kept");
  library.close();
  // These five bytes are the 5 added to the expected total below.
  library.write_file("Music/a.mp3", "audio");
  vaskel::testing::TempDir out;
  const std::string archive = (out.path() / "all.vaskel-backup").string();
  TestHost host;
  ASSERT_TRUE(host.invoke("create_backup_archive",
                          {{"root", library.root().string()}, {"destination", archive}, {"mode", "complete"}})
                  .resolved);
  // Made after the archive, together with b.mp3, so neither is in it. Adding the playlist uses the
  // database again, hence the second close before the restore replaces the file.
  library.add_playlist("Gone");
  library.close();
  library.write_file("Music/b.mp3", "later");

  const RecordedAnswer restored =
      host.invoke("restore_backup_archive", {{"archivePath", archive}, {"targetRoot", library.root().string()}});
  ASSERT_TRUE(restored.resolved) << restored.json;
  // Measured after the restore, so this is the size of the restored database. With the five bytes
  // of a.mp3 it accounts for both restored files.
  const std::uint64_t total = fs::file_size(library.main_database()) + 5;
  EXPECT_EQ(restored.json, compact_json(OrderedJson{{"target", library.root().string()},
                                                    {"mode", "complete"},
                                                    {"restoredFileCount", 2},
                                                    {"restoredBytes", total},
                                                    {"databaseIntegrity", "ok (1 databases)"}}));
  // A complete restore replaces what the target holds and does not merge into it: a file unknown
  // to the archive disappears.
  EXPECT_FALSE(fs::exists(library.root() / "Music" / "b.mp3"));
  EXPECT_EQ(library.db().integer("SELECT COUNT(*) FROM Playlist WHERE title = 'Gone'"), 0);
}

// Unlike the archive command, this one is given a folder and chooses the name below it, so the
// test has to learn the destination from the answer.
TEST(RestoreCommands, MakeAFolderBackup) {
  testing::EngineLibrary library(testing::EngineSchema::Minimal);
  library.close();
  vaskel::testing::TempDir out;
  TestHost host;
  const RecordedAnswer made =
      host.invoke("create_library_backup", {{"root", library.root().string()}, {"destination", out.path().string()}});
  ASSERT_TRUE(made.resolved) << made.json;
  const json result = json::parse(made.json);
  const std::string destination = result["destination"].get<std::string>();
  // The backup lands in a folder such as EngineDJ_Backups/drive_2030-01-02_03-04-05 under the
  // chosen destination, where drive is the name of the library's root.
  EXPECT_TRUE(std::regex_match(destination, std::regex(out.path().string() +
                                                       R"(/EngineDJ_Backups/drive_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)")))
      << destination;
  // The count and the bytes cover the database alone. The manifest checked below lies in the same
  // folder but is not counted.
  EXPECT_EQ(made.json, compact_json(OrderedJson{{"destination", destination},
                                                {"fileCount", 1},
                                                {"totalBytes", fs::file_size(library.main_database())},
                                                {"databaseIntegrity", "ok (1 databases)"},
                                                {"createdAt", result["createdAt"]}}));
  EXPECT_TRUE(fs::is_regular_file(fs::path(destination) / "backup-manifest.json"));
}

// The rules of the archive commands' table hold here too. In addition, a null targetRoot counts as
// present with the wrong type, so its message differs from that of a missing key.
TEST(RestoreCommands, ReadTheirArgumentsInOrderAndPassTheBodiesMessages) {
  TestHost host;
  const struct {
    std::string command;
    json args;
    std::string message;
  } cases[] = {
      {"restore_backup_archive", {{"targetRoot", 1}},
       "invalid args `archivePath` for command `restore_backup_archive`: command restore_backup_archive "
       "missing required key archivePath"},
      {"restore_backup_archive", {{"archivePath", "/a"}, {"targetRoot", nullptr}},
       "invalid args `targetRoot` for command `restore_backup_archive`: invalid type: null, expected a string"},
      {"restore_backup_archive", {{"archivePath", "/no/such/archive"}, {"targetRoot", "/"}},
       "Cannot resolve the backup file: No such file or directory (os error 2)"},
      {"create_library_backup", {{"destination", 2}},
       "invalid args `root` for command `create_library_backup`: command create_library_backup missing "
       "required key root"},
      {"create_library_backup", {{"root", "/r"}},
       "invalid args `destination` for command `create_library_backup`: command create_library_backup "
       "missing required key destination"},
      {"create_library_backup", {{"root", "/no/such/root"}, {"destination", "/"}},
       "Cannot resolve source media: No such file or directory (os error 2)"},
      {"pick_restore_target", {{"language", 5}},
       "invalid args `language` for command `pick_restore_target`: invalid type: integer `5`, expected a "
       "string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    const RecordedAnswer answer = host.invoke(c.command, c.args);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.json, rejection(c.message));
  }
  // The refused language of pick_restore_target must not have opened a folder dialog.
  EXPECT_TRUE(host.scripted_dialogs().shown().empty());
}

TEST(RestoreCommands, AskForTheTargetInALocalizedFolderDialog) {
  TestHost host;
  host.scripted_dialogs().add_answer(fs::path("/media/dj/USB \xC3\xA9"));
  const RecordedAnswer chosen = host.invoke("pick_restore_target", {{"language", "sk"}});
  EXPECT_TRUE(chosen.resolved);
  EXPECT_EQ(chosen.json, "\"/media/dj/USB \xC3\xA9\"");
  EXPECT_EQ(host.invoke("pick_restore_target").json, "null");
  const auto shown = host.scripted_dialogs().shown();
  ASSERT_EQ(shown.size(), 2u);
  // Compares the whole request, so a filter or a proposed name on this folder dialog would fail.
  // It also fixes that the dialog starts at the media root.
  EXPECT_EQ(shown[0], (platform::DialogRequest{.kind = platform::DialogKind::PickFolder,
                                               .title = "Vyber Engine DJ zdroj na obnovenie",
                                               .start = platform::DialogStart::MediaRoot}));
  EXPECT_EQ(shown[1].title, "Select the Engine DJ source to restore");
}

}  // namespace
}  // namespace vaskel::app
