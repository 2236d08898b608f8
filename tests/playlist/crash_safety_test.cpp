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
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.hpp"
#include "platform/wall_clock.hpp"
#include "playlist/editing_connection.hpp"
#include "playlist/protected_write.hpp"
#include "playlist/writer_bench.hpp"
#include "support/engine_library.hpp"
#include "support/kept_track.hpp"
#include "support/playlist_writes.hpp"
#include "support/fixture_files.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::EngineSchema;

constexpr int kTracks = 100;
constexpr int kRuns = 200;
// Runs with one kill window before it is widened or narrowed, and the most
// runs in all: enough to widen a window of a microsecond past a minute.
constexpr int kRunsPerWindow = 10;
constexpr int kMaxRuns = 600;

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
      const auto [uuid, origin_track_id] = library.origin_of(id);
      const std::string title = "Track " + std::to_string(i);
      const std::string path = "../Music/" + file;
      library::CatalogTrack track;
      track.database_uuid = uuid;
      track.origin_track_id = origin_track_id;
      track.title = title;
      track.path = path;
      entries.push_back({testing::kept_track(track), {}});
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

// A write in a forked child, which the test may kill at any moment.
class ForkedWrite {
 public:
  // Returns once the child is about to begin the write.
  explicit ForkedWrite(CrashBench& bench) {
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
      close(ready[0]);
      const char go = 'w';
      if (write(ready[1], &go, 1) != 1) _exit(3);
      _exit(bench.write().ok() ? 0 : 1);
    }
    close(ready[1]);
    char go = 0;
    const bool began = read(ready[0], &go, 1) == 1;
    close(ready[0]);
    if (!began) throw std::runtime_error("the child did not begin its write");
  }

  void kill_now() const { kill(child_, SIGKILL); }

  enum class End { Killed, Written, Failed };

  End wait_for_end() const {
    int status = 0;
    if (waitpid(child_, &status, 0) != child_) throw std::runtime_error("waitpid failed");
    if (!WIFEXITED(status)) return End::Killed;
    return WEXITSTATUS(status) == 0 ? End::Written : End::Failed;
  }

 private:
  pid_t child_ = -1;
};

TEST(CrashSafety, AKilledWriteLeavesTheWholePlaylistOrNoTraceOfIt) {
  CrashBench bench;
  const std::string untouched = bench.recover();

  // One forked write to the end: what a complete one leaves, and a first
  // guess at how long the killed ones below would run.
  bench.restore();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(ForkedWrite(bench).wait_for_end(), ForkedWrite::End::Written);
  auto window = std::max(std::chrono::microseconds(1), std::chrono::duration_cast<std::chrono::microseconds>(
                                                           std::chrono::steady_clock::now() - started));
  const std::string complete = bench.recover();
  ASSERT_NE(complete, untouched);

  // Kill delays up to twice the window, so that some kills come too late
  // and most land inside the write. How long a write takes depends on the
  // machine and its load, so the guess only starts the window: while every
  // kill so far came before the commit it doubles, while every one came
  // after it halves, until both outcomes are met.
  std::mt19937 random(20251216);
  int interrupted = 0;
  int finished = 0;
  int run = 0;
  for (; run < kMaxRuns && (run < kRuns || interrupted == 0 || finished == 0); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    if (run > 0 && run % kRunsPerWindow == 0) {
      if (finished == 0) window *= 2;
      if (interrupted == 0) window = std::max(std::chrono::microseconds(1), window / 2);
    }
    bench.restore();
    const ForkedWrite writing(bench);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, 2 * window.count())(random)));
    writing.kill_now();
    ASSERT_NE(writing.wait_for_end(), ForkedWrite::End::Failed) << "the write failed on its own";

    const std::string found = bench.recover();
    ASSERT_TRUE(found == untouched || found == complete) << found;
    ASSERT_EQ(testing::quick_check(bench.library.main_database()), "ok");
    (found == complete ? finished : interrupted) += 1;
  }
  // Both outcomes were met, so the kills did fall inside the write.
  EXPECT_GT(interrupted, 0);
  EXPECT_GT(finished, 0);
  std::cout << "killed " << interrupted << " writes before their commit, " << finished << " after, in " << run
            << " runs, with delays of up to " << 2 * window.count() << " us\n";
}

}  // namespace
}  // namespace vaskel::playlist
