/*
 * Writes installer-language.txt into a temporary data folder, points a TestHost at that folder and
 * asks for the language. The command resolves in all these cases: a known two-letter code comes
 * back in lower case, anything else as null, and so does a missing folder or file.
 */
#include "app/installation_language.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace vaskel::app {
namespace {

namespace fs = std::filesystem;
using testing::RecordedAnswer;
using testing::TempDir;
using testing::TestHost;

RecordedAnswer ask(TestHost& host) { return host.invoke("get_installation_language"); }

TEST(InstallationLanguage, ReadsOneKnownCodeFromTheFile) {
  struct Case {
    std::string name;
    std::string content;
    std::string answer;
  };
  // Blanks around the code are trimmed, Unicode ones included, and case is folded, so " DE\r\n"
  // gives "de". A byte-order mark is not trimmed. Its literal is split before "de" because a hex
  // escape takes in every hex digit that follows, and d and e are hex digits.
  const Case cases[] = {
      {"plain", "sk", R"("sk")"},
      {"English is a valid answer", "en", R"("en")"},
      {"upper case, leading blank, CR LF", " DE\r\n", R"("de")"},
      {"mixed case", "Hu", R"("hu")"},
      {"tabs and lines", "\t\n  cs \n\n", R"("cs")"},
      {"Unicode white space", "\xE3\x80\x80pl\xC2\xA0", R"("pl")"},
      {"every code", "it", R"("it")"},
      {"every code", "es", R"("es")"},
      {"every code", "fr", R"("fr")"},
      {"byte-order mark", "\xEF\xBB\xBF" "de", "null"},
      {"regional form", "de-DE", "null"},
      {"three letters", "deu", "null"},
      {"unknown two letters", "xx", "null"},
      {"two codes", "sk\nde", "null"},
      {"inner blank", "d e", "null"},
      {"empty", "", "null"},
      {"blanks only", " \r\n\t", "null"},
      {"invalid UTF-8", "de\xFF", "null"},
      {"invalid UTF-8 surrogate", "\xED\xA0\x80sk", "null"},
      {"non-ASCII letters", "\xC5\xA1k", "null"},
      {"NUL inside", std::string("d\0e", 3), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    // Binary mode keeps CR LF as written. The unnamed stream closes at the end of this statement,
    // so the content is in the file before the command reads it.
    std::ofstream(data.path() / "installer-language.txt", std::ios::binary) << c.content;
    TestHost host;
    host.set_data_folder(data.path());
    const RecordedAnswer answer = ask(host);
    EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(answer.json, c.answer);
  }
}

TEST(InstallationLanguage, AnswersNullWhenThereIsNoFileToRead) {
  TempDir data;
  struct Case {
    std::string name;
    std::optional<fs::path> folder;
  };
  fs::create_directory(data.path() / "folder-as-file");
  // The name exists here but belongs to a directory, so a check for existence alone would not be
  // enough.
  fs::create_directory(data.path() / "folder-as-file" / "installer-language.txt");
  const Case cases[] = {
      {"no data folder known", std::nullopt},
      {"data folder missing", data.path() / "missing"},
      {"no file in the folder", data.path()},
      {"a folder of that name", data.path() / "folder-as-file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    host.set_data_folder(c.folder);
    const RecordedAnswer answer = ask(host);
    EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(answer.json, "null");
  }
}

}  // namespace
}  // namespace vaskel::app
