// The body of the preview command: from the media root and the list's path
// to the preview, with its progress sent on the call's channel.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "common/result.hpp"
#include "matching/import_preview.hpp"
#include "matching/import_progress.hpp"
#include "matching/preferences.hpp"
#include "platform/monotonic_clock.hpp"

namespace vaskel::matching {

// Locates the main database under `root`, opens it read-only, builds the
// preview with a sink that feeds the call's reporter, reports ("results",
// 0, 0) and counts the rows; the connection is closed before it returns.
// Every report starts with ("preparing", 0, 0) and is sent, throttled,
// through `send`, all from the calling thread.
//
// Fails in this order, with the message unchanged: no library or no main
// database under `root` (even when the list does not exist either), the
// database cannot be opened read-only, then build_import_preview's
// failures. "results" is reported only on success.
Result<ImportPreview> run_import_preview(const std::filesystem::path& root,
                                         const std::filesystem::path& txt_path,
                                         const MatchPreferences& preferences,
                                         std::span<const TrackSelection> locked_tracks,
                                         ProgressMessageSender send, const platform::MonotonicClock& clock);

inline constexpr std::string_view kImportWorkerFailedMessage = "Import worker failed: {}";

// run_import_preview, with a stage that throws answered as "Import worker
// failed: {}", the hole filled with what the exception says (or that it
// said nothing).
Result<ImportPreview> preview_playlist_import(const std::filesystem::path& root,
                                              const std::filesystem::path& txt_path,
                                              const MatchPreferences& preferences,
                                              std::span<const TrackSelection> locked_tracks,
                                              ProgressMessageSender send,
                                              const platform::MonotonicClock& clock);

}  // namespace vaskel::matching
