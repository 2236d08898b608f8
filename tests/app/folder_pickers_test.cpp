/*
 * Queues an answer in the host's scripted dialogs, invokes a folder-choosing command, then
 * compares both the JSON answer and the dialog requests that were shown. The queued answer plays
 * the user: a path comes back as a JSON string, a cancelled dialog as a resolved null.
 * pick_engine_media takes its title from the language argument and starts at the media root, while
 * pick_backup_folder keeps one title.
 */
#include "app/folder_pickers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

using nlohmann::json;
using platform::DialogKind;
using platform::DialogRequest;
using testing::RecordedAnswer;
using testing::TestHost;

const std::string kMediaEnglish = "Select the Engine DJ USB drive or Engine Library folder";

TEST(PickEngineMedia, OpensABareFolderPickerTitledInTheCallersLanguage) {
  struct Case {
    std::string args;
    std::string title;
  };
  // An absent or null language gives the English title. Codes are matched with their case, so "SK"
  // gets English and "sk" gets Slovak. An unknown key such as "extra" is ignored.
  const Case cases[] = {
      {R"({})", kMediaEnglish},
      {R"({"language": null})", kMediaEnglish},
      {R"({"language": "en"})", kMediaEnglish},
      {R"({"language": "SK"})", kMediaEnglish},
      {R"({"language": "sk"})", "Vyber Engine DJ USB disk alebo priečinok Engine Library"},
      {R"({"language": "de", "extra": 1})",
       "Engine-DJ-USB-Laufwerk oder Engine-Library-Ordner auswählen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TestHost host;
    host.scripted_dialogs().add_answer("/media/dj/USB STICK");
    const RecordedAnswer answer = host.invoke("pick_engine_media", json::parse(c.args));
    EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(answer.json, R"("/media/dj/USB STICK")");
    const std::vector<DialogRequest> expected = {
        {.kind = DialogKind::PickFolder, .title = c.title, .start = platform::DialogStart::MediaRoot}};
    EXPECT_EQ(host.scripted_dialogs().shown(), expected);
  }
}

TEST(FolderPickers, AnswerNullWhenCancelled) {
  for (const std::string command : {"pick_engine_media", "pick_backup_folder"}) {
    SCOPED_TRACE(command);
    TestHost host;
    host.scripted_dialogs().add_answer(std::nullopt);
    const RecordedAnswer answer = host.invoke(command, json{{"language", "fr"}});
    EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(answer.json, "null");
    EXPECT_EQ(host.scripted_dialogs().shown().size(), 1u);
  }
}

TEST(PickEngineMedia, RefusesALanguageThatIsNotText) {
  TestHost host;
  const RecordedAnswer answer = host.invoke("pick_engine_media", json{{"language", 3}});
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(json::parse(answer.json).get<std::string>(),
            "invalid args `language` for command `pick_engine_media`: invalid type: integer "
            "`3`, expected a string");
  // The argument is checked before a dialog opens, which is why no answer is queued in this test.
  EXPECT_TRUE(host.scripted_dialogs().shown().empty());
}

TEST(PickBackupFolder, HasAFixedEnglishTitle) {
  TestHost host;
  host.scripted_dialogs().add_answer("/home/dj/Backups");
  const RecordedAnswer answer = host.invoke("pick_backup_folder", json{{"language", "sk"}});
  EXPECT_EQ(answer.json, R"("/home/dj/Backups")");
  // The start is left at the default of DialogRequest. The call asks for Slovak to show that the
  // title does not follow the language.
  const std::vector<DialogRequest> expected = {
      {.kind = DialogKind::PickFolder, .title = "Select a folder on your computer for the backup"}};
  EXPECT_EQ(host.scripted_dialogs().shown(), expected);
}

}  // namespace
}  // namespace vaskel::app
