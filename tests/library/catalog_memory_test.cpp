// A catalog whose tracks carry large hot-cue blobs: while the thread that
// settles the records stands still, what the other threads have read ahead
// must stay bounded by bytes, not by a number of rows. Measured in a forked
// child, whose peak resident memory starts at its own size.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "library/catalog.hpp"
#include "library/read_only.hpp"
#include "support/engine_library.hpp"
#include "support/forked_child.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::EngineLibrary;
using testing::EngineSchema;

// kibibytes of a line of /proc/self/status ("VmRSS:", "VmHWM:").
std::uint64_t status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(field.size()));
  }
  throw std::runtime_error("no " + field);
}

// True when every thread of this process but the calling one sleeps: none
// can read any further until this one goes on.
bool others_asleep() {
  const std::string self = std::to_string(::syscall(SYS_gettid));
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream stat(task.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end_of_name = text.rfind(')');
    if (end_of_name == std::string::npos || end_of_name + 2 >= text.size()) continue;  // gone meanwhile
    if (const char state = text[end_of_name + 2]; state != 'S' && state != 'Z') return false;
  }
  return true;
}

// Waits until the other threads have read ahead as far as they will.
void wait_for_the_others() {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int asleep_in_a_row = 0;
  while (asleep_in_a_row < 3 && std::chrono::steady_clock::now() < give_up) {
    asleep_in_a_row = others_asleep() ? asleep_in_a_row + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Tracks whose rows carry large values, read while the settling thread
// stands still after the first record: what the others read ahead must
// stay bounded in all, not by a number of rows or chunks.
struct Case {
  std::string name;
  int tracks = 0;
  std::size_t blob_bytes = 0;    // of each track's hot-cue blob
  std::size_t artist_bytes = 0;  // of the artist all tracks share (the catalog keeps it once)
};

// The child's peak above its size at the start, in KiB, or why the load failed.
std::string peak_of_a_stalled_load(const Case& c) {
  EngineLibrary library(EngineSchema::V3_0_2);
  library.db().exec("BEGIN");
  const std::vector<std::uint8_t> blob(c.blob_bytes, 0x5a);  // no cues: nothing to count
  const std::string artist(c.artist_bytes, 'a');
  for (int i = 0; i < c.tracks; ++i) {
    const std::string name = "t" + std::to_string(1000 + i);
    library.write_file(fs::path("Music") / (name + ".mp3"), "audio bytes");
    const auto id = library.add_track({.title = name, .artist = artist, .path = "../Music/" + name + ".mp3"});
    library.set_quick_cues(id, blob);
  }
  library.db().exec("COMMIT");
  library.close();

  return testing::answer_from_child([&] {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const std::uint64_t before = status_kib("VmRSS:");
    auto connection = open_read_only(library.main_database());
    if (!connection) return connection.error().message;
    std::uint64_t reports = 0;
    const auto catalog = load_catalog_tracks(*connection, [&](ProgressStage, std::uint64_t, std::uint64_t) {
      // The report before the first record: the others read on meanwhile.
      if (++reports == 3) wait_for_the_others();
    });
    if (!catalog) return catalog.error().message;
    if (catalog->tracks.size() != static_cast<std::size_t>(c.tracks)) return std::string("tracks missing");
    return std::to_string(status_kib("VmHWM:") - before);
  });
}

TEST(CatalogMemory, WhatIsReadAheadIsBoundedInAllWhateverTheRowsHold) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Beside the database's own page cache and the one value SQLite holds
  // while a row is stepped: the bytes in flight and a row, far below a
  // row per chunk, which each case's rows come to many times over.
  constexpr std::uint64_t kMostKib = 48 * 1024;
  const Case cases[] = {
      {"many hot-cue blobs of 1 MiB", 320, kMiB, 0},
      {"hot-cue blobs close to the longest value read", 48, 12 * kMiB, 0},
      {"a long artist text on every row", 48, 16, 4 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = peak_of_a_stalled_load(c);
    ASSERT_TRUE(answer.find_first_not_of("0123456789") == std::string::npos) << answer;
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer keeps shadow and history memory for every byte the
    // threads touch, several times the values themselves: the resident size
    // says nothing of what was read ahead there, so only the run is checked.
    continue;
#endif
    EXPECT_LT(std::stoull(answer), kMostKib) << "KiB above the child's size at the start";
  }
}

}  // namespace
}  // namespace vaskel::library
