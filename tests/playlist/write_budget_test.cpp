// The write transaction's time limit, met on Engine DJ's own insert trigger
// on Playlist: its recursive view of every playlist's ancestors never ends
// on a cycle and runs for minutes on a very deep chain. The gates refuse
// such trees; the limit is what stops whatever else a trigger may meet.
#include "playlist/write_budget.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "library/single_row.hpp"
#include "playlist/editing_connection.hpp"
#include "playlist/protected_transaction.hpp"
#include "playlist/root_chain_append.hpp"
#include "support/engine_library.hpp"
#include "support/playlist_writes.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::EngineSchema;

TEST(WriteBudget, InterruptsEngineDJsInsertTriggerOnATreeItCannotFinish) {
  const struct {
    const char* name;
    std::function<void(EngineLibrary&)> plant;
  } cases[] = {
      {"a playlist that is its own parent",
       [](EngineLibrary& l) { l.make_own_parent(l.add_playlist("Child", l.add_playlist("Top"))); }},
      {"two playlists naming each other as parent",
       [](EngineLibrary& l) {
         l.add_playlist("Top");
         l.add_parent_loop();
       }},
      {"a chain 100,000 deep", [](EngineLibrary& l) { l.add_playlist_chain(l.add_playlist("Top"), 100'000); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineLibrary library(EngineSchema::V3_0_2);
    c.plant(library);
    library.close();
    const std::string before = testing::dump_playlist_tables(library.main_database());
    {
      auto editing = open_database_for_editing(library::OpenedAs(library.main_database()));
      ASSERT_TRUE(editing.ok()) << editing.error().message;
      auto transaction = ProtectedTransaction::begin_immediate(*editing);
      ASSERT_TRUE(transaction.ok()) << transaction.error().message;
      {
        const WriteBudget budget(*editing, std::chrono::milliseconds(200));
        const auto appended = append_playlist_to_root_chain(*editing, "Friday", "2025-03-07 21:05:09");
        ASSERT_FALSE(appended.ok());
        EXPECT_EQ(appended.error().message, "Cannot create the visible playlist: interrupted");  // the insert
        EXPECT_TRUE(budget.ran_out());
      }
      // The limit went with the budget: the rollback and what follows run.
      EXPECT_TRUE(library::query_text(*editing, "SELECT 'still here'").ok());
    }
    EXPECT_EQ(testing::dump_playlist_tables(library.main_database()), before);
    EXPECT_FALSE(fs::exists(library.database_file("m.db-journal")));
    EXPECT_EQ(testing::quick_check(library.main_database()), "ok");
  }
}

}  // namespace
}  // namespace vaskel::playlist
