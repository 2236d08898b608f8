// The playlist write itself, as the command makes it once the gates have
// passed, on a library of a test's own: the file and folder held, the
// editing connection opened through that folder, then write_planned_playlist
// with all the tracks of the library. For tests that must act between the
// editing connection's open and its first write, or kill the write.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "common/result.hpp"
#include "playlist/protected_write.hpp"
#include "support/engine_library.hpp"

namespace vaskel::testing {

// A real-schema library holding "Warm Up", "Peak" and `tracks` tracks,
// each with a file on the disk, and the plan that writes them all.
struct PlannedLibrary {
  explicit PlannedLibrary(int tracks);
  EngineLibrary library{EngineSchema::V3_0_2};
  std::vector<playlist::PlannedEntry> entries;
};

// How the editing connection names the database: through the held
// folder, as the command opens it, or by its path, as SQLite's own file
// system would, for a control.
enum class EditingOpen { ThroughHeldFolder, ByPath };

// Writes `entries` as "Friday" to the library under `root`; `opened` runs
// once the editing connection is open, before its transaction begins.
Result<playlist::WrittenPlaylist> write_planned(const std::filesystem::path& root,
                                                const std::vector<playlist::PlannedEntry>& entries,
                                                const std::function<void()>& opened = {},
                                                EditingOpen open = EditingOpen::ThroughHeldFolder);

}  // namespace vaskel::testing
