// A write killed at any moment: the library holds either the whole new
// playlist or no trace of it, and SQLite finds it intact.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "playlist/forked_write.hpp"
#include "playlist/planned_write.hpp"
#include "support/engine_library.hpp"
#include "support/playlist_writes.hpp"
#include "support/fixture_files.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::ForkedWrite;
using testing::KillWindow;

constexpr int kTracks = 100;
constexpr int kRuns = 200;
// The most runs in all: enough to widen a window of a microsecond past a
// minute.
constexpr int kMaxRuns = 600;

// A real-schema library with enough entries to write that a kill lands
// among the inserts and links as often as in the commit, and the plan that
// writes them all.
struct CrashBench {
  testing::PlannedLibrary planned{kTracks};
  EngineLibrary& library = planned.library;
  fs::path pristine;  // m.db as it was before any write

  CrashBench() {
    pristine = library.root() / "pristine.db";
    fs::copy_file(library.main_database(), pristine);
  }

  void restore() {
    fs::remove(library.database_file("m.db-journal"));
    fs::copy_file(pristine, library.main_database(), fs::copy_options::overwrite_existing);
  }

  Result<WrittenPlaylist> write() { return testing::write_planned(library.root(), planned.entries); }

  // What Engine DJ does first with a library it opens read-write: SQLite
  // rolls a hot journal back. Then the tables as they are.
  std::string recover() {
    {
      testing::SqliteFile db(library.main_database());
      db.integer("SELECT COUNT(*) FROM Playlist");
    }
    return testing::dump_playlist_tables(library.main_database());
  }
};

TEST(CrashSafety, AKilledWriteLeavesTheWholePlaylistOrNoTraceOfIt) {
  CrashBench bench;
  const std::string untouched = bench.recover();
  const auto write = [&] { return bench.write().ok(); };

  // One forked write to the end: what a complete one leaves, and a first
  // guess at how long the killed ones below would run.
  bench.restore();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(ForkedWrite(write).wait_for_end(), ForkedWrite::End::Written);
  KillWindow kills(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started),
                   20251216);
  const std::string complete = bench.recover();
  ASSERT_NE(complete, untouched);

  // Some kills come too late, after the commit, and most land inside the
  // write, until both outcomes are met.
  while (kills.runs() < kMaxRuns && (kills.runs() < kRuns || !kills.both_met())) {
    SCOPED_TRACE("run " + std::to_string(kills.runs()));
    bench.restore();
    const ForkedWrite writing(write);
    std::this_thread::sleep_for(kills.next_delay());
    writing.kill_now();
    ASSERT_NE(writing.wait_for_end(), ForkedWrite::End::Failed) << "the write failed on its own";

    const std::string found = bench.recover();
    ASSERT_TRUE(found == untouched || found == complete) << found;
    ASSERT_EQ(testing::quick_check(bench.library.main_database()), "ok");
    kills.count(found == complete);
  }
  // Both outcomes were met, so the kills did fall inside the write.
  EXPECT_GT(kills.early(), 0);
  EXPECT_GT(kills.late(), 0);
  std::cout << "killed " << kills.early() << " writes before their commit, " << kills.late() << " after, in "
            << kills.runs() << " runs, with delays of up to " << kills.longest_delay().count() << " us\n";
}

}  // namespace
}  // namespace vaskel::playlist
