// A write killed at any moment: the library holds either the whole new
// playlist or no trace of it, and SQLite finds it intact.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.hpp"
#include "platform/wall_clock.hpp"
#include "playlist/editing_connection.hpp"
#include "playlist/protected_write.hpp"
#include "playlist/writer_bench.hpp"
#include "support/engine_library.hpp"
#include "support/playlist_writes.hpp"
#include "support/shared_fixtures.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::EngineSchema;

constexpr int kTracks = 100;
constexpr int kRuns = 200;

// A real-schema library with enough entries to write that a kill lands
// among the inserts and links as often as in the commit, and the plan that
// writes them all.
struct CrashBench {
  EngineLibrary library{EngineSchema::V3_0_2};
  std::vector<PlannedEntry> entries;
  fs::path pristine;  // m.db as it was before any write
  platform::SystemFileSystem files;
  platform::FixedWallClock clock{testing::kWriteTime};

  CrashBench() {
    library.add_playlist("Warm Up");
    library.add_playlist("Peak");
    for (int i = 0; i < kTracks; ++i) {
      const std::string file = "track-" + std::to_string(i) + ".mp3";
      library.write_file(fs::path("Music") / file, "ID3 not really audio, but a file");
      const std::int64_t id = library.add_track({.title = "Track " + std::to_string(i), .path = "../Music/" + file});
      library::CatalogTrack track;
      std::tie(track.database_uuid, track.origin_track_id) = library.origin_of(id);
      track.title = "Track " + std::to_string(i);
      track.path = "../Music/" + file;
      entries.push_back({track, {}});
    }
    library.close();
    pristine = library.root() / "pristine.db";
    fs::copy_file(library.main_database(), pristine);
  }

  void restore() {
    fs::remove(library.database_file("m.db-journal"));
    fs::copy_file(pristine, library.main_database(), fs::copy_options::overwrite_existing);
  }

  Result<WrittenPlaylist> write() {
    auto inspected = InspectedDatabaseFile::open(library.main_database(), identify_file(library.main_database()));
    if (!inspected) return std::move(inspected).error();
    auto editing = open_database_for_editing(library.main_database());
    if (!editing) return std::move(editing).error();
    return write_planned_playlist(
        std::move(editing).value(),
        {library.main_database(), *inspected, library.root(), "Friday", entries, std::nullopt},
        {{files, clock, "1.5.4"}});
  }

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
  VASKEL_REQUIRE_SHARED_FIXTURES();
  CrashBench bench;
  const std::string untouched = bench.recover();

  // Writes to the end: what a complete one leaves, and how long one takes.
  // The quickest of three, since one write held up by a busy disk would
  // stretch every kill's delay below.
  std::chrono::microseconds took = std::chrono::microseconds::max();
  std::string complete;
  for (int i = 0; i < 3; ++i) {
    bench.restore();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(bench.write().ok());
    took = std::min(took, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started));
    complete = bench.recover();
  }
  ASSERT_NE(complete, untouched);

  std::mt19937 random(20251216);
  // Up to twice the time of a whole write, so that some kills come too
  // late and most land inside it.
  std::uniform_int_distribution<std::int64_t> delay(0, 2 * took.count());
  int interrupted = 0;
  int finished = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    bench.restore();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      const char go = 'w';
      if (write(ready[1], &go, 1) != 1) _exit(3);
      _exit(bench.write().ok() ? 0 : 1);
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "the write failed on its own";
    }

    const std::string found = bench.recover();
    ASSERT_TRUE(found == untouched || found == complete) << found;
    ASSERT_EQ(testing::quick_check(bench.library.main_database()), "ok");
    (found == complete ? finished : interrupted) += 1;
  }
  // Both outcomes were met, so the kills did fall inside the write.
  EXPECT_GT(interrupted, 0);
  EXPECT_GT(finished, 0);
  std::cout << "killed " << interrupted << " writes before their commit, " << finished << " after\n";
}

}  // namespace
}  // namespace vaskel::playlist
