/*
 * Maps command names to the functions that carry them out. An entry's lambda turns JSON arguments
 * into typed values, takes dialogs, browser or drive roots from the host, calls into the library,
 * matching, playlist, backup, spotify or updates code, and converts the outcome to an Answer. The
 * lambdas capture nothing, which lets them be stored as plain function pointers in a constexpr
 * array. File systems and clocks are made on the stack of the call that needs them, so the table
 * itself keeps no state between calls.
 */
#include "app/command_table.hpp"

#include <filesystem>

#include "app/dialog_titles.hpp"
#include "app/external_pages.hpp"
#include "app/folder_pickers.hpp"
#include "app/installation_language.hpp"
#include "app/product.hpp"
#include "backup/archive_creation.hpp"
#include "backup/archive_inspection.hpp"
#include "backup/folder_backup.hpp"
#include "backup/restore.hpp"
#include "library/drive_detection.hpp"
#include "library/media_inspection.hpp"
#include "library/playlist_browser.hpp"
#include "library/playlist_tracks.hpp"
#include "matching/not_found_list.hpp"
#include "matching/preview_command.hpp"
#include "matching/track_list_file.hpp"
#include "platform/file_system.hpp"
#include "platform/monotonic_clock.hpp"
#include "platform/mountinfo.hpp"
#include "platform/wall_clock.hpp"
#include "playlist/create_playlist.hpp"
#include "spotify/spotify_import.hpp"
#include "updates/update_commands.hpp"

namespace vaskel::app {

namespace {

// Each entry reads its arguments in the documented order before the body
// runs; the body's own messages pass through unchanged.
constexpr Command kCommands[] = {
    {"detect_engine_media", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       // The result goes straight into JSON without an error check, so finding no media is an
       // ordinary answer rather than a rejection.
       const auto roots = args.host().drive_roots().candidate_roots();
       return OrderedJson(library::detect_engine_media(roots));
     }},
    {"inspect_engine_media", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const std::string root = args.read_string("root");
       // The result is tested before it is moved into answer, and only a successful inspection
       // changes the dialogs' media root; a failed one leaves the former root in use.
       auto inspected = library::inspect_engine_media(std::filesystem::path(root));
       // The drive dialogs open in the media root in use from now on.
       if (inspected) args.host().dialogs().use_media_root(std::filesystem::path(root));
       return answer(std::move(inspected));
     }},
    {"pick_engine_media", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const auto language = args.read_optional_string("language");
       return answer(pick_engine_media(args.host().dialogs(), language));
     }},
    {"load_playlist_browser", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const std::string root = args.read_string("root");
       return answer(library::load_playlist_browser(std::filesystem::path(root)));
     }},
    {"load_playlist_tracks", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       // The id is read before the range, so a call with a bad playlistId and a bad offset is
       // refused for playlistId.
       const std::string root = args.read_string("root");
       const std::int64_t playlist_id = args.read_integer("playlistId");
       // A range is asked for by either key, and then needs both.
       if (!args.holds("offset") && !args.holds("limit")) {
         return written_answer(library::load_playlist_tracks(std::filesystem::path(root), playlist_id));
       }
       // Braced initializers are evaluated left to right, so offset is checked before limit. With
       // only limit sent, holds lets the call through to here and read_count refuses the missing
       // offset. With offset 0 and limit null it refuses limit, while null for both asks for the
       // whole playlist above.
       const library::TrackRange range{args.read_count("offset"), args.read_count("limit")};
       return written_answer(library::load_playlist_tracks(std::filesystem::path(root), playlist_id, range));
     }},
    {"pick_backup_folder", CommandMode::Sync,
     [](Arguments& args) -> Answer { return answer(pick_backup_folder(args.host().dialogs())); }},
    {"check_for_updates", CommandMode::Async,
     [](Arguments&) -> Answer {
       // No argument is read: the endpoint and the version come from the program, so nothing in
       // the call's object changes them.
       return answer(updates::check_for_updates(updates::official_update_endpoint(), kVersion));
     }},
    {"open_update_download", CommandMode::Async,
     [](Arguments& args) -> Answer {
       // The endpoint and version are passed again rather than a result of check_for_updates, so
       // this command does not need that one to have run first.
       return answer(updates::open_update_download(updates::official_update_endpoint(), kVersion,
                                                   args.host().browser()));
     }},
    {"open_external_page", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       // Only the kind of the value is checked here; a string that names no known page is left to
       // open_external_page to judge.
       const std::string page = args.read_string("page");
       return answer(open_external_page(args.host().browser(), page));
     }},
    {"get_installation_language", CommandMode::Sync,
     [](Arguments& args) -> Answer { return answer(get_installation_language(args.application())); }},
    {"pick_track_list_file", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const auto language = args.read_optional_string("language");
       return answer(matching::pick_track_list_file(args.host().dialogs(),
                                                    dialog_title(language, "trackList")));
     }},
    {"load_spotify_track_list", CommandMode::Async,
     [](Arguments& args) -> Answer {
       // Taken by reference because the event callback below captures it; the handle belongs to
       // the host, not to this call.
       AppHandle& app = args.application();
       // The language read after this is discarded but still checked: a number there rejects the
       // call before the capture starts, while null or no key passes.
       const std::string url = args.read_string("url");
       // The page sends its language; the capture has no text of its own to
       // translate.
       (void)args.read_optional_string("language");
       // The clock and the services built with it live on this frame, which lasts until
       // load_spotify_track_list returns.
       const platform::SteadyClock clock;
       const spotify::SpotifyImportServices services{
           app.capture_windows(), app.data_folder(),
           [&app](std::string_view event, std::string payload) { app.emit(event, std::move(payload)); },
           clock};
       return answer(spotify::load_spotify_track_list(services, url));
     }},
    {"preview_playlist_import", CommandMode::Async,
     [](Arguments& args) -> Answer {
       const std::string root = args.read_string("root");
       const std::string txt_path = args.read_string("txtPath");
       const auto preferences = args.read_match_preferences_argument("preferences");
       const auto locked_tracks = args.read_track_selections_argument("lockedTracks");
       // Owned by this frame for the whole preview. The callback below refers to it by reference,
       // so the preview must not keep or call that callback after it returns.
       const std::unique_ptr<Channel> progress = args.read_channel("onProgress");
       const platform::SteadyClock clock;
       auto preview = matching::preview_playlist_import(
           std::filesystem::path(root), std::filesystem::path(txt_path), preferences, locked_tracks,
           [&](std::string message) { progress->send(std::move(message)); }, clock);
       // An error leaves as the rejection message; past this line the value is present and can be
       // moved into the JSON writer without a copy.
       if (!preview) return std::move(preview).error();
       return Answer::written(matching::import_preview_json(std::move(preview).value()));
     }},
    {"create_playlist_from_txt", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       // The request is filled field by field so that the order of these statements is the order
       // of refusal: with both txtPath and preferences missing, the call is refused for txtPath.
       // Only backupDestination may be absent or null, which leaves that field without a value.
       // Being Sync, the write holds the thread that delivered the call until it is done.
       playlist::CreatePlaylistRequest request;
       request.root = args.read_string("root");
       request.playlist_name = args.read_string("playlistName");
       request.txt_path = args.read_string("txtPath");
       request.backup_destination = args.read_optional_string("backupDestination");
       request.selected_tracks = args.read_track_selections_argument("selectedTracks");
       request.preferences = args.read_match_preferences_argument("preferences");
       request.locked_tracks = args.read_track_selections_argument("lockedTracks");
       platform::SystemFileSystem files;
       const platform::SystemWallClock clock;
       // The inner braces group the file system, clock and version, the same three values the
       // backup commands below pass; files and clock are locals that must stay declared ahead of
       // this call.
       auto created = playlist::create_playlist_from_txt({{files, clock, kVersion}}, request);
       if (!created) return std::move(created).error();
       return Answer::written(playlist::creation_report_json(std::move(created).value()));
     }},
    {"save_not_found_track_list", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const std::string playlist_name = args.read_string("playlistName");
       // A single entry that is not a string refuses the call here, before the save dialog can
       // open. An empty list passes this reader.
       const std::vector<std::string> tracks = args.read_strings("tracks");
       const auto language = args.read_optional_string("language");
       platform::SystemFileSystem files;
       return answer(matching::save_not_found_track_list(
           args.host().dialogs(), files, dialog_title(language, "missing"), playlist_name, tracks));
     }},
    {"pick_backup_archive_path", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const std::string root = args.read_string("root");
       // The mode goes through the same reader as in create_backup_archive, so both commands
       // accept the same values for it.
       const backup::BackupMode mode = args.read_backup_mode("mode");
       const auto language = args.read_optional_string("language");
       const platform::SystemWallClock clock;
       return answer(backup::pick_backup_archive_path(args.host().dialogs(), clock,
                                                      dialog_title(language, "backupSave"), root, mode));
     }},
    {"create_backup_archive", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       // The destination comes from the call and not from an earlier pick_backup_archive_path,
       // since no state is shared between the two commands.
       const std::string root = args.read_string("root");
       const std::string destination = args.read_string("destination");
       const backup::BackupMode mode = args.read_backup_mode("mode");
       platform::SystemFileSystem files;
       const platform::SystemWallClock clock;
       return answer(backup::create_backup_archive({files, clock, kVersion}, root, destination, mode));
     }},
    {"pick_backup_archive", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       // The language only selects the dialog's title and may be left out, so a call with an empty
       // object is accepted.
       const auto language = args.read_optional_string("language");
       return answer(backup::pick_backup_archive(args.host().dialogs(), dialog_title(language, "backupOpen")));
     }},
    {"inspect_backup_archive", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const std::string path = args.read_string("path");
       platform::SystemFileSystem files;
       return answer(backup::inspect_backup_archive(files, path));
     }},
    {"pick_restore_target", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const auto language = args.read_optional_string("language");
       return answer(pick_restore_target(args.host().dialogs(), language));
     }},
    {"restore_backup_archive", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       const std::string archive_path = args.read_string("archivePath");
       const std::string target_root = args.read_string("targetRoot");
       platform::SystemFileSystem files;
       const platform::SystemWallClock clock;
       // The mount points are gathered on each call instead of once at start, and only after both
       // arguments were accepted. Each path is moved out of its entry, as the entries are not used
       // again after the loop. The list must be complete before the restore is called, which
       // receives it beside the target.
       std::vector<std::filesystem::path> mount_points;
       for (platform::MountEntry& mount : platform::read_mountinfo()) {
         mount_points.push_back(std::move(mount.mount_point));
       }
       return answer(backup::restore_backup_archive({files, clock, kVersion}, mount_points, archive_path, target_root));
     }},
    {"create_library_backup", CommandMode::Sync,
     [](Arguments& args) -> Answer {
       // Unlike create_backup_archive this command reads no mode, so a mode sent by the page is
       // ignored rather than refused.
       const std::string root = args.read_string("root");
       const std::string destination = args.read_string("destination");
       platform::SystemFileSystem files;
       const platform::SystemWallClock clock;
       return answer(backup::create_library_backup({files, clock, kVersion}, root, destination));
     }},
};

}  // namespace

// The span views an array of static storage duration, so it and the entries it shows stay valid
// for the whole run, and callers need not copy them.
std::span<const Command> command_table() { return kCommands; }

}  // namespace vaskel::app
