#include "matching/preview_command.hpp"

#include <exception>

#include "common/fill.hpp"
#include "library/locations.hpp"
#include "library/read_only.hpp"
#include "platform/free_memory.hpp"

namespace vaskel::matching {

Result<ImportPreview> run_import_preview(const std::filesystem::path& root,
                                         const std::filesystem::path& txt_path,
                                         const MatchPreferences& preferences,
                                         std::span<const TrackSelection> locked_tracks,
                                         ProgressMessageSender send, const platform::MonotonicClock& clock) {
  ProgressReporter reporter(std::move(send), clock);
  reporter.report_progress(ProgressStage::Preparing, 0, 0);
  const auto database = library::locate_library_database(root);
  if (!database) return database.error();
  const auto connection = library::open_read_only(*database);
  if (!connection) return connection.error();
  // What earlier work freed goes back first, so that a preview's peak is
  // its own and not its own over the leftovers of the one before.
  platform::return_free_memory();
  // The answer drops the rows' catalog tracks: they are not made.
  auto build = build_import_preview(*connection, txt_path, preferences, locked_tracks, reporter.sink(),
                                    WriterTracks::Left);
  if (!build) return std::move(build).error();
  reporter.report_progress(ProgressStage::Results, 0, 0);
  ImportPreview preview = import_preview(std::move(build).value());
  // The rows' writer-only tracks are gone: their memory goes back before
  // the answer's text takes its own, which it would not reuse.
  platform::return_free_memory();
  return preview;
}

Result<ImportPreview> preview_playlist_import(const std::filesystem::path& root,
                                              const std::filesystem::path& txt_path,
                                              const MatchPreferences& preferences,
                                              std::span<const TrackSelection> locked_tracks,
                                              ProgressMessageSender send,
                                              const platform::MonotonicClock& clock) {
  // The command's own worker: whatever escapes a stage ends this call
  // alone, with a message, rather than the program.
  try {
    return run_import_preview(root, txt_path, preferences, locked_tracks, std::move(send), clock);
  } catch (const std::exception& failure) {
    return fail(fill_in(kImportWorkerFailedMessage, failure.what()));
  } catch (...) {
    return fail(fill_in(kImportWorkerFailedMessage, "the worker stopped on an exception without a message"));
  }
}

}  // namespace vaskel::matching
