// The writer on libraries whose schema would make its statements change
// rows of their own accord through a foreign key's action, or refuse its
// rows through an index of its own: the gate names the table or index, at
// the inspection as just before the write, and nothing is written; a key
// that only refuses lets the write go in.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "playlist/writer_bench.hpp"
#include "support/folder_files.hpp"
#include "support/hostile_schemas.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::WriterBench;

constexpr std::string_view kConsequence =
    " Editing is disabled; the library remains available for read-only browsing.";

TEST(HostileSchema, AKeyOrIndexThatActsOnOrRefusesTheWritesRowsIsRefusedBeforeTheWrite) {
  const struct {
    const char* name;
    std::string_view change;
    std::optional<std::string> warning;  // none: written
  } cases[] = {
      {"a table of the library's own", testing::kNotesActingOnPlaylists,
       "m.db holds a table “Notes” that Engine DJ 3.0.2 does not define, whose foreign key on “Playlist” acts ON "
       "UPDATE SET NULL: a write would change its rows too."},
      {"Engine's PerformanceData rebuilt with the key", testing::kPerformanceDataActingOnPlaylists,
       "The table “PerformanceData” of m.db differs from Engine DJ 3.0.2's own."},
      {"a key that only refuses",
       "CREATE TABLE Notes (parent INTEGER, next INTEGER, FOREIGN KEY (parent, next) REFERENCES Playlist "
       "(parentListId, nextListId) ON UPDATE RESTRICT ON DELETE NO ACTION);"
       "INSERT INTO Notes SELECT parentListId, nextListId FROM Playlist WHERE title = 'Warm Up';",
       std::nullopt},
      // Which would refuse the second entry of a playlist that holds a
      // track twice, or any entry of a track another playlist holds.
      {"a UNIQUE index on the entries' tracks", "CREATE UNIQUE INDEX extra_u ON PlaylistEntity (trackId)",
       "m.db holds an index “extra_u” on the table “PlaylistEntity” that Engine DJ 3.0.2 does not define: the rows "
       "a write adds there would have to fit it too."},
  };
  for (const auto& c : cases) {
    for (const bool at_the_inspection : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (at_the_inspection ? ", at the inspection" : ", just before the write"));
      WriterBench bench;
      const fs::path database = bench.library().main_database();
      std::string before;
      if (at_the_inspection) {
        bench.library().db().exec(c.change);
      } else {
        bench.change_before_editing([&] {
          testing::SqliteFile(database).exec(c.change);
          before = testing::read_file_bytes(database);
        });
      }
      bench.library().close();
      if (before.empty()) before = testing::read_file_bytes(database);
      const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
      if (!c.warning) {
        EXPECT_TRUE(created.ok()) << created.error().message;
        continue;
      }
      ASSERT_FALSE(created.ok());
      const std::string warning = *c.warning + std::string(kConsequence);
      EXPECT_EQ(created.error().message,
                at_the_inspection
                    ? warning
                    : "The m.db file changed after the library was checked: " + warning + " No changes were committed.");
      EXPECT_EQ(testing::read_file_bytes(database), before);
    }
  }
}

}  // namespace
}  // namespace vaskel::playlist
