/*
 * Builds a small library with playlists, closes it, and runs the playlist writer on it with the
 * hooks a test has stored. The setters only keep what they are given; each create packs it into a
 * new environment. SQL and the pause reach the write through a callback that receives the editing
 * connection. The pause is spent once it runs, while the SQL stays for later calls.
 */
#include "playlist/writer_bench.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <utility>

#include "support/playlist_writes.hpp"

namespace vaskel::testing {

WriterBench::WriterBench(EngineSchema schema) : fixture_(make_preview_library(schema)) {
  EngineLibrary& made = library();
  const std::int64_t warm_up = made.add_playlist("Warm Up");
  made.add_playlist("Opening", warm_up);
  peak_ = made.add_playlist("Peak");
  made.add_entries(peak_, {fixture_.porcelain_b});
  // The uuid and the origin id are read before the library is closed below; request and picks use
  // the kept values.
  uuid_ = made.database_uuid();
  aerodynamic_origin_ = made.origin_of(fixture_.aerodynamic).second;
  made.close();
}

matching::TrackSelection WriterBench::aerodynamic_pick() const {
  return {4, uuid_, aerodynamic_origin_};
}

playlist::CreatePlaylistRequest WriterBench::request(std::string name,
                                                      std::vector<matching::TrackSelection> picks) const {
  playlist::CreatePlaylistRequest made;
  made.root = fixture_.library->root().string();
  made.playlist_name = std::move(name);
  made.txt_path = fixture_.list.string();
  // Copied here because the next line moves the same picks away.
  made.selected_tracks = picks;
  made.locked_tracks = std::move(picks);
  return made;
}

namespace {

// The SQL function the pausing trigger calls: runs the pause once.
void pause_here(sqlite3_context* context, int, sqlite3_value**) {
  auto* pause = static_cast<std::function<void()>*>(sqlite3_user_data(context));
  // Emptied before it is called, so a write of three entries fires the trigger three times but
  // pauses once.
  if (*pause) std::exchange(*pause, nullptr)();
  sqlite3_result_null(context);
}

constexpr const char* kPausingTrigger =
    "CREATE TEMP TRIGGER vaskel_pause AFTER INSERT ON PlaylistEntity BEGIN SELECT vaskel_pause_here(); END";

}  // namespace

Result<playlist::CreatePlaylistResult> WriterBench::create(const playlist::CreatePlaylistRequest& request) {
  // A void lambda, since ASSERT cannot return from create, which has a result.
  const auto run_sql = [this](const library::Connection& editing) {
    if (!editing_sql_.empty()) {
      ASSERT_EQ(sqlite3_exec(editing.handle(), editing_sql_.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
          << editing_sql_;
    }
    if (!pause_) return;
    // SQLite keeps the address of pause_, which lets pause_here empty the member itself.
    ASSERT_EQ(sqlite3_create_function(editing.handle(), "vaskel_pause_here", 0, SQLITE_UTF8, &pause_, pause_here,
                                      nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(editing.handle(), kPausingTrigger, nullptr, nullptr, nullptr), SQLITE_OK);
  };
  // The four hooks in the middle share one type, so swapping two would still compile.
  const playlist::WriterEnvironment environment{{files_, clock_, "1.5.4"},
                                                busy_budget_.value_or(library::BusyBudget(busy_timeout_)),
                                                write_budget_, before_editing_, before_idle_check_,
                                                after_commit_, after_merge_, run_sql};
  return playlist::create_playlist_from_txt(environment, request);
}

std::string WriterBench::dump() const { return dump_playlist_tables(fixture_.library->main_database()); }

void WriterBench::change_during_backup(std::function<void()> change) {
  files_.add({.operation = platform::FileOperation::SyncFileSystem, .before = std::move(change)});
}

}  // namespace vaskel::testing
