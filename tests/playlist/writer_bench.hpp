// A library ready for the playlist writer's tests and the means to run
// create_playlist_from_txt on it in-process: a fixed clock, a file system
// whose calls a test can hook (the optional backup runs on it, which lets a
// test change the library between the preview and the write, as Engine DJ
// or the user might), a hook just before the editing connection opens, a
// busy timeout and a write budget of the test's choice.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/busy_budget.hpp"
#include "platform/faulty_file_system.hpp"
#include "platform/file_system.hpp"
#include "platform/wall_clock.hpp"
#include "playlist/create_playlist.hpp"
#include "support/preview_library.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::testing {

inline constexpr platform::LocalDateTime kWriteTime{2025, 3, 7, 21, 5, 9};

class WriterBench {
 public:
  // The preview library (see preview_library.hpp) with two top-level
  // playlists before the new one: "Warm Up" holding a child playlist, and
  // "Peak" holding one entry.
  explicit WriterBench(EngineSchema schema = EngineSchema::V3_0_2);

  EngineLibrary& library() { return *fixture_.library; }
  const PreviewLibrary& fixture() const { return fixture_; }
  const std::string& uuid() const { return uuid_; }
  std::int64_t peak() const { return peak_; }
  // The pick of line 4's only candidate, the track "Aerodynamic".
  matching::TrackSelection aerodynamic_pick() const;
  // Where a backup asked of the command goes.
  const std::filesystem::path& backups() const { return backups_.path(); }

  // As the page sends it: the picks as selected and locked tracks, both
  // preferences off, no backup.
  playlist::CreatePlaylistRequest request(std::string name, std::vector<matching::TrackSelection> picks = {}) const;
  Result<playlist::CreatePlaylistResult> create(const playlist::CreatePlaylistRequest& request);

  // Playlist and PlaylistEntity as they are now.
  std::string dump() const;

  platform::FaultyFileSystem& files() { return files_; }
  // Runs `change` while the command's backup syncs, after the preview and
  // before the write; the request must ask for a backup.
  void change_during_backup(std::function<void()> change);
  // How long each command may wait in all for a held database: a fresh
  // budget of this length per command, unless a test gives its own.
  void set_busy_timeout(std::chrono::milliseconds timeout) { busy_timeout_ = timeout; }
  void use_busy_budget(library::BusyBudget budget) { busy_budget_ = std::move(budget); }
  // Runs `change` after every gate of the command, just before it opens
  // the editing connection.
  void change_before_editing(std::function<void()> change) { before_editing_ = std::move(change); }
  // Runs `change` once the preview is re-run (and the backup made), just
  // before the last look for another program at work on the library.
  void change_before_idle_check(std::function<void()> change) { before_idle_check_ = std::move(change); }
  void set_write_budget(std::chrono::milliseconds budget) { write_budget_ = budget; }
  // Runs `change` right after the write's commit.
  void change_after_commit(std::function<void()> change) { after_commit_ = std::move(change); }
  // Runs `change` right after the merge of a WAL write's log.
  void change_after_merge(std::function<void()> change) { after_merge_ = std::move(change); }
  // Runs `sql` on the editing connection once it is open: temporary
  // triggers there run inside the write's statements, though the library
  // holds none of them.
  void run_on_editing_connection(std::string sql) { editing_sql_ = std::move(sql); }
  // Runs `pause` inside the write transaction, once its first entry is
  // written, with the write's locks and journal (or log) in place: through
  // a temporary trigger on the editing connection, which changes no row.
  void pause_inside_write(std::function<void()> pause) { pause_ = std::move(pause); }

 private:
  PreviewLibrary fixture_;
  std::string uuid_;
  std::int64_t peak_ = 0;
  std::int64_t aerodynamic_origin_ = 0;
  TempDir backups_;
  platform::SystemFileSystem real_;
  platform::FaultyFileSystem files_{real_};
  platform::FixedWallClock clock_{kWriteTime};
  std::chrono::milliseconds busy_timeout_{5000};
  std::optional<library::BusyBudget> busy_budget_;
  std::chrono::milliseconds write_budget_ = playlist::kWriteBudget;
  std::function<void()> before_editing_;
  std::function<void()> before_idle_check_;
  std::function<void()> after_commit_;
  std::function<void()> after_merge_;
  std::string editing_sql_;
  std::function<void()> pause_;
};

}  // namespace vaskel::testing
