// A library that another program is at work on: held past the command's
// busy budget, left with a hot journal, or with a FIFO where SQLite keeps
// its journal. The write is refused with the message that says so ("Close
// Engine DJ ..."), the command waits its budget once, and nothing of the
// library changes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "library/busy_budget.hpp"
#include "library/editing_verdict.hpp"
#include "playlist/writer_bench.hpp"
#include "support/fifo_readers.hpp"
#include "support/folder_files.hpp"
#include "support/fixture_files.hpp"
#include "support/sqlite_file.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::WriterBench;

TEST(LibraryInUse, AWriteUnderAnotherProgramsLockIsAnsweredAsHeldAfterOneWait) {
  WriterBench bench;
  const std::string before = bench.dump();
  std::size_t waits = 0;
  const library::BusyBudget budget(5000ms, [&](std::chrono::nanoseconds time) {
    ++waits;
    return time;
  });
  bench.use_busy_budget(budget);
  {
    testing::SqliteFile other(bench.library().main_database());
    other.exec("BEGIN EXCLUSIVE");
    const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().message, library::kHeldDatabaseWarning);
    other.exec("ROLLBACK");
  }
  // Every connection of the command met the lock; together they waited
  // the one budget.
  EXPECT_EQ(budget.spent(), 5000ms);
  EXPECT_LT(waits, 200u);
  EXPECT_EQ(bench.dump(), before);
  EXPECT_FALSE(fs::exists(bench.library().database_file("m.db-journal")));
}

// A journal that a program left while writing (it stopped before its
// commit or rollback): SQLite must roll it back before the database can
// be read, which a read-only connection cannot do. The command says a
// program is at work; the journal stays for Engine DJ to roll back.
TEST(LibraryInUse, AHotJournalIsAnsweredAsATransactionFileAndLeftAlone) {
  WriterBench bench;
  const std::string before = bench.dump();
  const fs::path journal = bench.library().database_file("m.db-journal");
  testing::TempDir kept;
  {
    testing::SqliteFile writer(bench.library().main_database());
    // Unsynced, the journal carries its header from the start, as a synced
    // one does once its commit began.
    writer.exec("PRAGMA synchronous=OFF; BEGIN; UPDATE Playlist SET title = 'half written' WHERE title = 'Peak'");
    fs::copy_file(journal, kept.path() / "m.db-journal");
    writer.exec("ROLLBACK");
  }
  bench.library().close();
  fs::copy_file(kept.path() / "m.db-journal", journal);
  ASSERT_NE(testing::read_file_bytes(journal).at(0), '\0') << "not a hot journal";
  const auto media = testing::snapshot_folder(bench.library().root());

  const auto created = bench.create(bench.request("Friday", {bench.aerodynamic_pick()}));
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().message, library::kTransactionFilesWarning);
  EXPECT_EQ(testing::snapshot_folder(bench.library().root()), media);
  fs::remove(journal);
  EXPECT_EQ(bench.dump(), before);
}

// SQLite's hot-journal probe would open the FIFO and wait there for good,
// holding the write lock's way for every later command.
TEST(LibraryInUse, AFifoAsTheJournalRefusesTheWriteWithoutBeingOpened) {
  WriterBench bench;
  const std::string before = bench.dump();
  const fs::path fifo = bench.library().database_file("m.db-journal");
  testing::make_fifo(fifo);
  std::optional<Result<CreatePlaylistResult>> created;
  EXPECT_EQ(testing::count_fifo_readers(
                fifo, [&] { created.emplace(bench.create(bench.request("Friday", {bench.aerodynamic_pick()}))); }),
            0);
  ASSERT_FALSE(created->ok());
  EXPECT_EQ(created->error().message, library::kTransactionFilesWarning);
  fs::remove(fifo);
  EXPECT_EQ(bench.dump(), before);
}

}  // namespace
}  // namespace vaskel::playlist
