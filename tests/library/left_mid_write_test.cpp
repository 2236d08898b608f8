// A library that its writer left in the middle of a write (a crash, a
// drive pulled out): the journal beside m.db is hot, and only a writer may
// roll it back. Every read of it says so in words a user can act on, never
// SQLite's "attempt to write a readonly database", and leaves the journal
// where it is for Engine DJ to roll back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/fill.hpp"
#include "library/connection.hpp"
#include "library/playlist_browser.hpp"
#include "library/read_only.hpp"
#include "library/single_row.hpp"
#include "matching/preview_command.hpp"
#include "platform/monotonic_clock.hpp"
#include "support/engine_library.hpp"
#include "support/folder_files.hpp"
#include "support/sqlite_file.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::EngineSchema;

// Leaves beside the closed library's m.db the journal of a write stopped
// before its commit or rollback.
void leave_a_hot_journal(testing::EngineLibrary& library) {
  library.close();
  const fs::path journal = library.database_file("m.db-journal");
  const testing::TempDir kept;
  {
    testing::SqliteFile writer(library.main_database());
    // Unsynced, the journal carries its header from the start, as a synced
    // one does once its commit began.
    writer.exec("PRAGMA synchronous=OFF; BEGIN; CREATE TABLE half_written (x);");
    fs::copy_file(journal, kept.path() / "m.db-journal");
    writer.exec("ROLLBACK");
  }
  fs::copy_file(kept.path() / "m.db-journal", journal);
}

TEST(LeftMidWrite, EveryReadSaysTheLibraryWasLeftMidWriteAndLeavesTheJournal) {
  const struct {
    const char* name;
    std::function<std::string(const testing::EngineLibrary&)> read;
  } reads[] = {
      {"a read-only query",
       [](const testing::EngineLibrary& l) {
         auto connection = open_read_only(l.main_database());
         if (!connection) return connection.error().message;
         auto count = query_integer(*connection, "SELECT COUNT(*) FROM Track");
         return count ? std::string("read") : count.error().message;
       }},
      {"the playlist browser",
       [](const testing::EngineLibrary& l) {
         auto tree = load_playlist_browser(l.root());
         return tree ? std::string("read") : tree.error().message;
       }},
      {"a preview",
       [](const testing::EngineLibrary& l) {
         const fs::path list = l.root() / "list.txt";
         testing::write_file(list, "1. Someone - Something\n");
         const platform::SteadyClock clock;
         auto preview = matching::preview_playlist_import(l.root(), list, {}, {}, [](std::string) {}, clock);
         return preview ? std::string("read") : preview.error().message;
       }},
  };
  const std::string left = fill_in(kLeftMidWriteMessage, "m.db");
  for (const EngineSchema schema : {EngineSchema::V2_21_2, EngineSchema::V3_0_1, EngineSchema::V3_0_2}) {
    for (const auto& read : reads) {
      SCOPED_TRACE(std::string(testing::schema_version_text(schema)) + ", " + read.name);
      testing::EngineLibrary library(schema);
      leave_a_hot_journal(library);
      const std::string journal = testing::read_file_bytes(library.database_file("m.db-journal"));
      ASSERT_NE(journal.at(0), '\0') << "not a hot journal";
      const std::string answer = read.read(library);
      EXPECT_NE(answer.find(left), std::string::npos) << answer;
      EXPECT_EQ(answer.find("readonly"), std::string::npos) << answer;
      EXPECT_EQ(testing::read_file_bytes(library.database_file("m.db-journal")), journal);
    }
  }
}

}  // namespace
}  // namespace vaskel::library
