// The index ("m.db-shm") that a WAL library keeps beside it after its last
// connection closed without removing it (one that only read, or held the
// library in exclusive locking mode): a leftover, which withholds nothing,
// on every schema, and the writer writes beside it. One that a program
// has open, in another process or in this one, still withholds editing,
// and asking leaves this process's locks on it as they were.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "library/media_inspection.hpp"
#include "playlist/writer_bench.hpp"
#include "support/engine_library.hpp"
#include "support/playlist_writes.hpp"
#include "support/sqlite_file.hpp"
#include "support/sqlite_shell.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::EngineSchema;

// The library read once by another program that opens it read-only, as
// SQLite's shell does with "mode=ro": it leaves an empty log and the
// index behind.
void read_once_read_only(const fs::path& database) {
  std::string uri = "file:";
  for (const char c : database.string()) uri += c == ' ' ? std::string("%20") : std::string(1, c);
  const testing::ShellRun reader = testing::run_sqlite_shell(uri + "?mode=ro", "SELECT COUNT(*) FROM Track;");
  ASSERT_EQ(reader.status, 0) << reader.output;
  ASSERT_GT(fs::file_size(fs::path(database.string() + "-shm")), 0u);
}

// A program of its own that has the library open while `during` runs.
void while_another_process_has_it_open(const fs::path& database, const std::function<void()>& during) {
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    testing::SqliteFile holder(database);
    (void)holder.integer("SELECT COUNT(*) FROM Track");
    char byte = 1;
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);
    std::_Exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  during();
  ::close(release[1]);
  ::close(ready[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST(LeftoverIndex, AnIndexNoProgramHasOpenWithholdsNothing) {
  for (const EngineSchema schema : {EngineSchema::V2_21_2, EngineSchema::V3_0_1, EngineSchema::V3_0_2}) {
    SCOPED_TRACE(std::string(testing::schema_version_text(schema)));
    testing::EngineLibrary library(schema);
    library.use_wal();
    library.close();
    const auto before = library::inspect_engine_media(library.root());
    ASSERT_TRUE(before.ok()) << before.error().message;
    read_once_read_only(library.main_database());
    const auto after = library::inspect_engine_media(library.root());
    ASSERT_TRUE(after.ok()) << after.error().message;
    EXPECT_EQ(after->editable, before->editable);
    EXPECT_EQ(after->warnings, before->warnings);
    EXPECT_TRUE(after->companion_files.empty());
    EXPECT_EQ(after->dormant_companion_files, (std::vector<std::string>{library.database_file("m.db-shm").string(),
                                                                        library.database_file("m.db-wal").string()}));
  }
  testing::WriterBench bench;
  bench.library().use_wal();
  bench.library().close();
  read_once_read_only(bench.library().main_database());
  const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
  ASSERT_TRUE(created.ok()) << created.error().message;
  EXPECT_EQ(created->integrity, "ok");
}

TEST(LeftoverIndex, AnIndexAProgramHasOpenWithholdsEditing) {
  const std::string index_warning =
      "Non-empty SQLite transaction files were found. Close Engine DJ and safely eject the media before any future "
      "editing operation.";
  for (const bool in_this_process : {false, true}) {
    SCOPED_TRACE(in_this_process ? "in this process" : "in another process");
    testing::EngineLibrary library(EngineSchema::V3_0_2);
    library.use_wal();
    library.close();
    read_once_read_only(library.main_database());
    const fs::path index = library.database_file("m.db-shm");
    const auto inspect = [&] {
      const auto locks = testing::own_locks_on(index);
      const auto inspection = library::inspect_engine_media(library.root());
      ASSERT_TRUE(inspection.ok()) << inspection.error().message;
      EXPECT_FALSE(inspection->editable);
      EXPECT_EQ(inspection->companion_files, std::vector<std::string>{index.string()});
      EXPECT_NE(std::find(inspection->warnings.begin(), inspection->warnings.end(), index_warning),
                inspection->warnings.end());
      EXPECT_EQ(testing::own_locks_on(index), locks);
    };
    if (in_this_process) {
      testing::SqliteFile holder(library.main_database());
      (void)holder.integer("SELECT COUNT(*) FROM Track");
      ASSERT_FALSE(testing::own_locks_on(index).empty());
      inspect();
    } else {
      while_another_process_has_it_open(library.main_database(), inspect);
    }
  }
}

}  // namespace
}  // namespace vaskel::playlist
