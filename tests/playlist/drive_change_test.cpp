// Another drive mounted over the media root while the write runs, as a
// re-plugged or re-mounted stick can be: the write's journal, or its log,
// stays beside the file the gates checked and the write stops, so that a
// crash never leaves one library torn and another holding its journal; the
// check after the commit reads the drive that was written, whatever covers
// it by then. Each drive is a tmpfs of the test's own mount namespace.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "library/connection.hpp"
#include "playlist/editing_connection.hpp"
#include "playlist/forked_write.hpp"
#include "playlist/planned_write.hpp"
#include "playlist/write_location.hpp"
#include "playlist/writer_bench.hpp"
#include "support/own_mounts.hpp"
#include "support/playlist_writes.hpp"
#include "support/sqlite_file.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::playlist {
namespace {

namespace fs = std::filesystem;
using testing::ForkedWrite;
using testing::KillWindow;

constexpr int kTracks = 20;
constexpr int kKillRounds = 100;
constexpr int kMostKillRounds = 300;
const fs::path kDatabase = fs::path("Engine Library") / "Database2" / "m.db";

// Drive A, mounted at `media`, the root the write is given, and drive B at
// `other`, bound over `media` when the test says so; both in the mount
// namespace of the process that mounts them.
struct TwoDrives {
  explicit TwoDrives(const fs::path& folder) : media(folder / "media"), other(folder / "other") {
    fs::create_directory(media);
    fs::create_directory(other);
  }

  // Each drive a fresh tmpfs holding a copy of the library at `root` and
  // nothing else: made alike, so that their files get the same inode
  // numbers, which is all SQLite's own check of a moved database compares.
  bool mount_both_with(const fs::path& root) const {
    uncover();
    for (const fs::path& drive : {media, other}) {
      while (::umount2(drive.c_str(), MNT_DETACH) == 0) {
      }
      if (::mount("tmpfs", drive.c_str(), "tmpfs", 0, "size=32m") != 0) return false;
      fs::copy(root, drive, fs::copy_options::recursive);
    }
    return true;
  }
  bool cover() const { return ::mount(other.c_str(), media.c_str(), nullptr, MS_BIND, nullptr) == 0; }
  bool covered() const {
    struct stat a {}, b {};
    return ::stat(media.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev;
  }
  void uncover() const {
    while (covered() && ::umount2(media.c_str(), MNT_DETACH) == 0) {
    }
  }
  // A's only while it is not covered.
  fs::path checked_database() const { return media / kDatabase; }
  fs::path other_database() const { return other / kDatabase; }

  fs::path media;
  fs::path other;
};

// The side files that lie beside `database`, or "none".
std::string side_files(const fs::path& database) {
  std::string found;
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    if (fs::exists(database.string() + suffix)) found += (found.empty() ? "" : " ") + std::string(suffix);
  }
  return found.empty() ? "none" : found;
}

// The library as Engine DJ finds it at its next open, which rolls a hot
// journal back: integrity_check's first row and the playlist tables.
std::string recovered(const fs::path& database) {
  const auto integrity = [&] {
    testing::SqliteFile db(database);
    return db.text("PRAGMA integrity_check").value_or("no answer");
  };
  const std::string found = integrity();
  const std::string tables = testing::dump_playlist_tables(database);
  // The read-only reader leaves a WAL database's side files behind; a
  // writable connection that closes last removes them.
  integrity();
  return found + "\n" + tables;
}

// What `body` reports from a process with a mount namespace of its own;
// none where that cannot be had (the body answers none where it cannot
// mount).
std::optional<std::string> report_with_own_mounts(const std::function<std::optional<std::string>()>& body) {
  const testing::TempDir report_folder;
  const fs::path report = report_folder.path() / "report.txt";
  const int status = testing::with_own_mounts([&] {
    const std::optional<std::string> text = body();
    if (!text) return testing::kMountsSkipped;
    std::ofstream(report) << *text;
    return 0;
  });
  if (status == testing::kMountsSkipped) return std::nullopt;
  if (status != 0) return "the child failed with status " + std::to_string(status);
  std::ifstream in(report);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What `body` reports of two drives that each hold a copy of the library at
// `root`, from a process with a mount namespace of its own; none where the
// drives cannot be had.
std::optional<std::string> report_on_two_drives(const fs::path& root,
                                                const std::function<std::string(const TwoDrives&)>& body) {
  const testing::TempDir folder;
  return report_with_own_mounts([&]() -> std::optional<std::string> {
    const TwoDrives drives(folder.path());
    if (!drives.mount_both_with(root)) return std::nullopt;
    return body(drives);
  });
}

constexpr const char* kNoNamespace = "no mount namespace or tmpfs here (needs root or user namespaces)";

struct JournalMode {
  const char* name;
  bool wal;
  const char* side_files_of_a_write;  // what SQLite makes beside the database it writes
};
constexpr JournalMode kModes[] = {{"rollback journal", false, "-journal"}, {"WAL", true, "-wal -shm"}};

TEST(DriveChange, AWriteWhoseRootAnotherDriveCoversStopsAndLeavesNoJournalThere) {
  for (const JournalMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    testing::PlannedLibrary planned(kTracks);
    if (mode.wal) planned.library.use_wal();
    const auto report = report_on_two_drives(planned.library.root(), [&](const TwoDrives& drives) {
      std::ostringstream out;

      // The control: a connection that names the database by its path, as
      // SQLite's own file system does, makes its journal on the drive that
      // covers the root once it writes.
      {
        auto by_path = open_database_for_editing(library::OpenedAs(drives.checked_database()));
        if (!by_path) return "cannot open by path: " + by_path.error().message;
        const bool covered = drives.cover();
        auto began = library::execute(*by_path, "BEGIN IMMEDIATE");
        auto changed = library::execute(*by_path, "CREATE TABLE probe(x)");
        out << "control: covered " << covered << ", wrote " << (began && changed)
            << ", side files on the other drive: " << side_files(drives.other_database()) << '\n';
        (void)library::execute(*by_path, "ROLLBACK");
      }

      drives.mount_both_with(planned.library.root());
      const std::string checked_before = recovered(drives.checked_database());
      const std::string other_before = recovered(drives.other_database());
      bool covered = false;
      const auto written = testing::write_planned(drives.media, planned.entries, [&] { covered = drives.cover(); });
      out << "covered " << covered << ", answer: " << (written ? std::string("success") : written.error().message)
          << '\n';
      out << "side files on the other drive: " << side_files(drives.other_database()) << '\n';
      drives.uncover();
      out << "side files beside the checked file: " << side_files(drives.checked_database()) << '\n';
      out << "checked library as it was: " << (recovered(drives.checked_database()) == checked_before) << '\n';
      out << "other library as it was: " << (recovered(drives.other_database()) == other_before) << '\n';
      return out.str();
    });
    if (!report) GTEST_SKIP() << kNoNamespace;
    EXPECT_EQ(*report, "control: covered 1, wrote 1, side files on the other drive: " +
                           std::string(mode.side_files_of_a_write) + "\ncovered 1, answer: " +
                           std::string(kDriveChangedMessage) +
                           "\nside files on the other drive: none\nside files beside the checked file: none\n"
                           "checked library as it was: 1\nother library as it was: 1\n");
  }
}

// What the kills of one series left.
struct KillTally {
  int killed = 0;                   // before the write stopped on its own
  int stopped = 0;                  // the write had stopped with the drive changed
  int beside_checked_file = 0;      // left side files beside the checked file
  int on_other_drive = 0;           // left side files on the other drive
  int checked_library_changed = 0;  // once SQLite opened it again
  int other_library_changed = 0;
  int wrong_answers = 0;            // the write ended otherwise
  std::chrono::microseconds longest_delay{};
};

// `rounds` writes (or more, until kills both before and after the write's
// end were met) opened `open`, another drive covering the root once the
// editing connection is open, each killed after a random delay; both
// libraries fresh each round, then looked at as SQLite finds them.
KillTally kill_writes(const TwoDrives& drives, const testing::PlannedLibrary& planned, testing::EditingOpen open,
                      int rounds) {
  drives.mount_both_with(planned.library.root());
  const std::string checked_before = recovered(drives.checked_database());
  const std::string other_before = recovered(drives.other_database());
  const auto write = [&] {
    const auto written = testing::write_planned(drives.media, planned.entries, [&] { drives.cover(); }, open);
    return !written && written.error().message == kDriveChangedMessage;
  };
  drives.mount_both_with(planned.library.root());
  const auto started = std::chrono::steady_clock::now();
  const ForkedWrite::End whole = ForkedWrite(write).wait_for_end();
  KillWindow kills(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started),
                   43);
  KillTally tally;
  tally.wrong_answers += whole != ForkedWrite::End::Written;
  while (kills.runs() < kMostKillRounds && (kills.runs() < rounds || !kills.both_met())) {
    drives.mount_both_with(planned.library.root());
    const ForkedWrite writing(write);
    std::this_thread::sleep_for(kills.next_delay());
    writing.kill_now();
    const ForkedWrite::End end = writing.wait_for_end();
    tally.wrong_answers += end == ForkedWrite::End::Failed;
    tally.on_other_drive += side_files(drives.other_database()) != "none";
    drives.uncover();
    tally.beside_checked_file += side_files(drives.checked_database()) != "none";
    tally.checked_library_changed += recovered(drives.checked_database()) != checked_before;
    tally.other_library_changed += recovered(drives.other_database()) != other_before;
    kills.count(end == ForkedWrite::End::Written);
  }
  tally.killed = kills.early();
  tally.stopped = kills.late();
  tally.longest_delay = kills.longest_delay();
  return tally;
}

std::string described(const KillTally& tally) {
  std::ostringstream out;
  out << tally.killed + tally.stopped << " rounds, " << tally.killed << " killed, " << tally.stopped
      << " stopped before the kill; side files left beside the checked file " << tally.beside_checked_file
      << ", on the other drive " << tally.on_other_drive << "; libraries changed: checked "
      << tally.checked_library_changed << ", other " << tally.other_library_changed << "; other answers "
      << tally.wrong_answers << "; delays up to " << tally.longest_delay.count() << " us";
  return out.str();
}

// Writes killed at random moments while another drive covers the root:
// none leaves a journal or log on the other drive, and both libraries are
// intact and as they were once SQLite opens them again. Where the kills
// landed is only counted, and so is what the same kills do to a write
// whose editing connection names the database by its path.
TEST(DriveChange, AKilledWriteNeverLeavesItsJournalOnTheOtherDrive) {
  for (const JournalMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    testing::PlannedLibrary planned(kTracks);
    if (mode.wal) planned.library.use_wal();
    const auto report = report_on_two_drives(planned.library.root(), [&](const TwoDrives& drives) {
      const KillTally held = kill_writes(drives, planned, testing::EditingOpen::ThroughHeldFolder, kKillRounds);
      const KillTally control = kill_writes(drives, planned, testing::EditingOpen::ByPath, kKillRounds);
      std::cout << mode.name << ", through the held folder: " << described(held) << "\n"
                << mode.name << ", control by path: " << described(control) << std::endl;
      std::ostringstream out;
      out << "both met " << (held.killed > 0 && held.stopped > 0) << ", on the other drive " << held.on_other_drive
          << ", changed " << held.checked_library_changed << " and " << held.other_library_changed
          << ", other answers " << held.wrong_answers;
      return out.str();
    });
    if (!report) GTEST_SKIP() << kNoNamespace;
    EXPECT_EQ(*report, "both met 1, on the other drive 0, changed 0 and 0, other answers 0");
  }
}

// Another drive covers the root right after the commit: the check reads
// the drive that was written, which holds the whole playlist, and answers
// success; the other drive is not read into a failed check, nor written.
TEST(DriveChange, TheCheckAfterTheCommitReadsTheDriveThatWasWritten) {
  for (const JournalMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    testing::WriterBench bench;
    if (mode.wal) bench.library().use_wal();
    const auto report = report_on_two_drives(bench.library().root(), [&](const TwoDrives& drives) {
      const std::string other_before = recovered(drives.other_database());
      bool covered = false;
      bench.change_after_commit([&] { covered = drives.cover(); });
      auto request = bench.request("Friday", {bench.aerodynamic_pick()});
      request.root = drives.media.string();
      const auto created = bench.create(request);
      std::ostringstream out;
      out << "covered " << covered << ", answer: " << (created ? std::string("success") : created.error().message)
          << '\n';
      drives.uncover();
      out << "other library as it was: " << (recovered(drives.other_database()) == other_before) << '\n';
      out << "entries written: "
          << testing::SqliteFile(drives.checked_database())
                 .integer("SELECT COUNT(*) FROM PlaylistEntity e JOIN Playlist p ON p.id = e.listId "
                          "WHERE p.title = 'Friday'")
                 .value_or(-1)
          << '\n';
      return out.str();
    });
    if (!report) GTEST_SKIP() << kNoNamespace;
    // The three entries of the pick's line.
    EXPECT_EQ(*report, "covered 1, answer: success\nother library as it was: 1\nentries written: 3\n");
  }
}

}  // namespace
}  // namespace vaskel::playlist
