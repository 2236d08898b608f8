// The check after the commit reads the library after other programs' commits
// too: a program that appends its own top-level playlists right after the
// write, as Engine DJ does, leaves the write verified, in either journal
// mode; what the write made, changed by another program, does not verify.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playlist/writer_bench.hpp"
#include "support/playlist_writes.hpp"
#include "support/sqlite_file.hpp"
#include "support/sqlite_shell.hpp"

namespace vaskel::playlist {
namespace {

using testing::SqliteFile;
using testing::WriterBench;

// Engine DJ's own append of a top-level playlist: its insert triggers link
// the tail it finds (by then, the write's playlist) to the new one.
std::string engine_append(std::string_view title) {
  return "INSERT INTO Playlist (title, parentListId, isPersisted, nextListId, lastEditTime, isExplicitlyExported) "
         "VALUES ('" + std::string(title) + "', 0, 1, 0, '2025-03-07 21:05:10', 1);";
}

// The titles of the top-level chain from its head.
std::vector<std::string> root_chain(SqliteFile& db) {
  std::vector<std::string> titles;
  for (const testing::SqlValue& title : db.column(
           "WITH RECURSIVE walk(id, n) AS (SELECT id, nextListId FROM Playlist WHERE parentListId = 0 AND id NOT IN "
           "(SELECT nextListId FROM Playlist WHERE parentListId = 0) UNION ALL SELECT p.id, p.nextListId FROM "
           "Playlist p JOIN walk ON p.id = walk.n) SELECT p.title FROM walk JOIN Playlist p ON p.id = walk.id")) {
    titles.push_back(std::get<std::string>(title));
  }
  return titles;
}

TEST(CommittedPlaylist, AnotherProgramsAppendsRightAfterTheCommitLeaveItVerified) {
  enum class Hook { AfterCommit, AfterMerge };
  const struct {
    const char* name;
    bool wal;
    Hook hook;
    std::string appended;
    std::vector<std::string> chain;
  } cases[] = {
      {"rollback journal, one append", false, Hook::AfterCommit, engine_append("Later"),
       {"Warm Up", "Peak", "Friday", "Later"}},
      {"rollback journal, two appends", false, Hook::AfterCommit, engine_append("Later") + engine_append("Last"),
       {"Warm Up", "Peak", "Friday", "Later", "Last"}},
      {"WAL, one append before the merge", true, Hook::AfterCommit, engine_append("Later"),
       {"Warm Up", "Peak", "Friday", "Later"}},
      {"WAL, two appends after the merge", true, Hook::AfterMerge, engine_append("Later") + engine_append("Last"),
       {"Warm Up", "Peak", "Friday", "Later", "Last"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriterBench bench;
    if (c.wal) bench.library().use_wal();
    const auto database = bench.library().main_database();
    // Another process, as Engine DJ would be.
    const auto append = [&] {
      const testing::ShellRun other = testing::run_sqlite_shell(database, c.appended);
      ASSERT_EQ(other.status, 0) << other.output;
    };
    if (c.hook == Hook::AfterCommit) {
      bench.change_after_commit(append);
    } else {
      bench.change_after_merge(append);
    }
    const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
    ASSERT_TRUE(created.ok()) << created.error().message;
    EXPECT_EQ(created->integrity, "ok");
    SqliteFile db(database);
    EXPECT_EQ(root_chain(db), c.chain);
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM PlaylistEntity WHERE listId = ?", {created->playlist_id}), 3);
  }
}

}  // namespace
}  // namespace vaskel::playlist
