// A WAL library read from its own file while another program writes it and
// merges its log into that file: a read that finds the file damaged, or
// the playlists inconsistent, names the other program as the cause, while
// a library damaged with no other program about keeps SQLite's answer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/connection.hpp"
#include "library/editing_verdict.hpp"
#include "library/media_inspection.hpp"
#include "library/playlist_browser.hpp"
#include "library/read_only.hpp"
#include "library/read_witness.hpp"
#include "library/single_row.hpp"
#include "matching/preview_command.hpp"
#include "platform/monotonic_clock.hpp"
#include "support/engine_library.hpp"
#include "support/folder_files.hpp"
#include "support/sqlite_file.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;
using testing::EngineSchema;

constexpr EngineSchema kReadSchemas[] = {EngineSchema::V2_21_2, EngineSchema::V3_0_1, EngineSchema::V3_0_2};
const std::string kDamaged = sqlite3_errstr(SQLITE_CORRUPT);

// Another program that, whenever this process opens a database while it
// is armed, commits a change to `database` on a connection of its own and
// closes it, which merges the change into the database file: a write made
// between a reader's look before its open and its first read.
class WriterOnEveryOpen {
 public:
  explicit WriterOnEveryOpen(fs::path database) {
    armed_ = std::make_unique<fs::path>(std::move(database));
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&on_open));
  }
  ~WriterOnEveryOpen() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&on_open));
    armed_.reset();
  }
  WriterOnEveryOpen(const WriterOnEveryOpen&) = delete;
  WriterOnEveryOpen& operator=(const WriterOnEveryOpen&) = delete;

 private:
  static int on_open(sqlite3*, char**, const sqlite3_api_routines*) {
    if (!armed_ || writing_) return SQLITE_OK;
    writing_ = true;
    {
      testing::SqliteFile other(*armed_);
      other.exec("PRAGMA user_version = " + std::to_string(++commits_));
    }
    writing_ = false;
    return SQLITE_OK;
  }
  static inline std::unique_ptr<fs::path> armed_;
  static inline bool writing_ = false;
  static inline int commits_ = 0;
};

// Makes the root pages of Playlist and Track no b-tree page at all, as a
// read meets a page that another program's merge is writing.
void damage_playlists_and_tracks(const testing::EngineLibrary& library) {
  std::vector<std::int64_t> roots;
  std::int64_t page_size = 0;
  {
    testing::SqliteFile file(library.main_database());
    page_size = file.integer("PRAGMA page_size").value();
    for (const char* table : {"Playlist", "Track"}) {
      roots.push_back(file.integer("SELECT rootpage FROM sqlite_master WHERE name = ?", {table}).value());
    }
  }
  for (const std::int64_t root : roots) {
    testing::overwrite_file_bytes(library.main_database(), static_cast<std::uint64_t>((root - 1) * page_size),
                                  std::string(1, '\x00'));
  }
}

std::string read_tracks(const testing::EngineLibrary& library) {
  auto connection = open_read_only(library.main_database());
  if (!connection) return connection.error().message;
  auto count = query_integer(*connection, "SELECT SUM(id) FROM Track NOT INDEXED");
  return count ? std::string("read") : count.error().message;
}

std::string browse(const testing::EngineLibrary& library) {
  auto tree = load_playlist_browser(library.root());
  return tree ? std::string("read") : tree.error().message;
}

std::string preview(const testing::EngineLibrary& library) {
  const fs::path list = library.root() / "list.txt";
  testing::write_file(list, "1. Someone - Something\n");
  const platform::SteadyClock clock;
  auto answer = matching::preview_playlist_import(library.root(), list, {}, {}, [](std::string) {}, clock);
  return answer ? std::string("read") : answer.error().message;
}

// What another program does beside the read.
enum class Other { Absent, KeepsItsLog, WritesDuringTheRead };

TEST(WrittenWhileRead, AReadFindingTheFileDamagedNamesTheProgramThatWasWritingIt) {
  const struct {
    const char* name;
    std::function<std::string(const testing::EngineLibrary&)> read;
  } reads[] = {{"a read-only query", read_tracks}, {"the playlist browser", browse}, {"a preview", preview}};
  const struct {
    const char* name;
    Other other;
  } others[] = {{"no other program", Other::Absent},
                {"another program keeps its log", Other::KeepsItsLog},
                {"another program writes during the read", Other::WritesDuringTheRead}};
  for (const EngineSchema schema : kReadSchemas) {
    for (const auto& read : reads) {
      for (const auto& other : others) {
        SCOPED_TRACE(std::string(testing::schema_version_text(schema)) + ", " + read.name + ", " + other.name);
        testing::EngineLibrary library(schema);
        const std::int64_t track = library.add_track({.title = "Something", .artist = "Someone"});
        library.add_entries(library.add_playlist("Set"), {track});
        library.use_wal();
        damage_playlists_and_tracks(library);
        std::unique_ptr<testing::SqliteFile> log_keeper;
        std::unique_ptr<WriterOnEveryOpen> writer;
        if (other.other == Other::KeepsItsLog) {
          log_keeper = std::make_unique<testing::SqliteFile>(library.main_database());
          log_keeper->exec("PRAGMA wal_autocheckpoint = 0; PRAGMA user_version = 7");
          ASSERT_GT(fs::file_size(library.database_file("m.db-wal")), 0U);
        }
        if (other.other == Other::WritesDuringTheRead) {
          writer = std::make_unique<WriterOnEveryOpen>(library.main_database());
        }
        const std::string answer = read.read(library);
        writer.reset();
        if (other.other == Other::Absent) {
          EXPECT_NE(answer.find(kDamaged), std::string::npos) << answer;
          EXPECT_EQ(answer.find(kWrittenWhileReadMessage), std::string::npos) << answer;
        } else {
          EXPECT_NE(answer.find(kWrittenWhileReadMessage), std::string::npos) << answer;
          EXPECT_EQ(answer.find(kDamaged), std::string::npos) << answer;
        }
      }
    }
  }
}

bool has_warning(const MediaInspection& inspection, std::string_view warning) {
  return std::find(inspection.warnings.begin(), inspection.warnings.end(), warning) != inspection.warnings.end();
}

TEST(WrittenWhileRead, AnInconsistencyFoundWhileAnotherProgramWroteNamesThatProgram) {
  for (const EngineSchema schema : kReadSchemas) {
    for (const bool written : {false, true}) {
      SCOPED_TRACE(std::string(testing::schema_version_text(schema)) + (written ? ", written" : ", alone"));
      testing::EngineLibrary library(schema);
      library.make_own_parent(library.add_playlist("Set"));
      library.use_wal();
      std::unique_ptr<WriterOnEveryOpen> writer;
      if (written) writer = std::make_unique<WriterOnEveryOpen>(library.main_database());
      auto inspection = inspect_engine_media(library.root());
      writer.reset();
      ASSERT_TRUE(inspection) << inspection.error().message;
      EXPECT_FALSE(inspection->editable);
      EXPECT_EQ(has_warning(*inspection, kInconsistencyWarning), !written);
      EXPECT_EQ(has_warning(*inspection, kParentCycleWarning), !written);
      EXPECT_EQ(has_warning(*inspection, kWrittenWhileReadMessage), written);
    }
  }
}

}  // namespace
}  // namespace vaskel::library
