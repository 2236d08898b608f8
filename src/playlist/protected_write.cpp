#include "playlist/protected_write.hpp"

#include <array>
#include <optional>

#include "common/fill.hpp"
#include "library/database_file.hpp"
#include "library/editing_verdict.hpp"
#include "library/integrity.hpp"
#include "library/locations.hpp"
#include "library/playlist_diagnostics.hpp"
#include "library/read_only.hpp"
#include "library/schema_deviation.hpp"
#include "library/schema_version.hpp"
#include "library/single_row.hpp"
#include "library/streaming_track.hpp"
#include "library/table_objects.hpp"
#include "library/tables/playlist_entity_table.hpp"
#include "library/tables/playlist_table.hpp"
#include "library/tables/track_table.hpp"
#include "library/track_file.hpp"
#include "platform/local_time_text.hpp"
#include "playlist/committed_playlist.hpp"
#include "playlist/editing_verdict_check.hpp"
#include "playlist/entry_chain.hpp"
#include "playlist/guarded_update.hpp"
#include "playlist/protected_transaction.hpp"
#include "playlist/root_chain_append.hpp"
#include "playlist/wal_write.hpp"
#include "playlist/write_account.hpp"
#include "playlist/write_budget.hpp"

namespace vaskel::playlist {

namespace {

namespace fs = std::filesystem;
using library::Connection;
using library::SqlParameter;
using library::Statement;

constexpr std::string_view kMovedAfterCommitMessage =
    "The playlist was committed, but m.db was moved, replaced or deleted right after, so the written file "
    "could not be checked again. Open the library again to see where it is now.";

constexpr std::string_view kLastEditTimePattern = "%Y-%m-%d %H:%M:%S";

constexpr std::string_view kTrackGoneMessage =
    "The selected Engine track is no longer available. Review the import again.";
// The gates' own refusal, found only now: the file was changed in place.
constexpr std::string_view kChangedDatabaseMessage =
    "The m.db file changed after the library was checked: {} No changes were committed.";

Result<std::int64_t> count_root_playlists_with_title(const Connection& connection, std::string_view name) {
  auto statement = Statement::prepare(connection, library::kCountRootPlaylistsWithTitleSql);
  if (!statement) return std::move(statement).error();
  return library::query_row_integer_by_text(*statement, name);
}

Result<std::int64_t> count_playlist_entities(const Connection& connection, std::int64_t list_id) {
  auto statement = Statement::prepare(connection, library::kCountEntitiesSql);
  if (!statement) return std::move(statement).error();
  return library::query_row_integer_by_id(*statement, list_id);
}

Result<library::RootPlaylistFlags> lookup_root_playlist_flags(const Connection& connection, std::int64_t id) {
  auto statement = Statement::prepare(connection, library::kRootPlaylistFlagsSql);
  if (!statement) return std::move(statement).error();
  return library::query_row_root_playlist_flags(*statement, id);
}

// Whether the file being written is proved the one the inspection read, as
// it read it.
enum class FileSinceInspection { Unchanged, MayHaveChanged };

// The gates' facts about the database once more, on the file this
// connection holds and under the write lock, so that nothing changes them
// before the commit: the tables it reads, the schema version and Engine
// DJ's own definitions (its triggers run inside the write), and the playlist tree
// and chains (a tree that Engine DJ's triggers would loop on included).
// The tree and chains are read again only when the file may have changed
// since the inspection read them: a file proved unchanged holds the tree
// they judged. Integrity is checked once the playlist is written, before
// the commit; the companion files were checked just before the connection
// was opened.
Result<void> recheck_editing_verdict(const Connection& connection, FileSinceInspection file) {
  if (auto tables = library::check_read_objects(connection); !tables) {
    return fail(fill_in(kChangedDatabaseMessage, tables.error().message));
  }
  library::VerdictFacts facts{
      .main_database_present = true,
      .all_databases_intact = true,
      .active_companion_files = false,
      .consistent = true,
      .schema_version = library::read_schema_version(connection),
  };
  if (library::is_editable_schema_version(facts.schema_version)) {
    facts.schema_deviation = library::find_schema_deviation(connection);
  }
  if (file == FileSinceInspection::MayHaveChanged) {
    const library::ConsistencyReading reading = library::read_playlist_diagnostics(connection);
    facts.consistent = reading.consistent;
    facts.parent_cycle = reading.ancestry.cycle;
    facts.nested_too_deep = reading.ancestry.too_deep;
  }
  auto verdict = check_editing_verdict(facts.schema_version, library::is_editable(facts),
                                       library::editing_warnings(facts));
  if (!verdict) return fail(fill_in(kChangedDatabaseMessage, verdict.error().message));
  return {};
}

// Whether a planned track may still be written: its row still exists
// (any failure to read it counts as gone), and it is available, not a
// streaming entry, stored under the path the preview saw, and its file is
// on the disk.
Result<void> check_planned_tracks(const Connection& connection, const fs::path& library_folder,
                                  std::span<const PlannedEntry> entries) {
  auto lookup = Statement::prepare(connection, library::kTrackLocationSql);
  if (!lookup) return fail(std::string(kTrackGoneMessage));
  for (const PlannedEntry& entry : entries) {
    const library::CatalogTrack& track = entry.track;
    const std::array<SqlParameter, 2> key = {std::string(track.database_uuid), track.origin_track_id};
    auto location = library::query_row_track_location(*lookup, key);
    if (!location) return fail(std::string(kTrackGoneMessage));
    const bool still_there = location->is_available == 1 &&
                             !library::is_streaming_track(location->streaming_source, location->uri, location->path) &&
                             location->path == track.path &&
                             library::locate_track_file(library_folder, location->path).has_value();
    if (!still_there) {
      return fail(fill_in("Audio file is no longer available: {}. No changes were committed.", track.path));
    }
  }
  return {};
}

// Inserts the entries of `list_id` in order, each linked from the one
// before by a guarded update, so that they form one chain ending with the
// last. Returns the rows these statements changed themselves.
Result<std::int64_t> write_entries(const Connection& connection, std::int64_t list_id,
                                   std::span<const PlannedEntry> entries) {
  std::int64_t rows_changed = 0;
  if (entries.empty()) return rows_changed;
  const auto add_failure = [](const PlannedEntry& entry, const Error& error) {
    return fail(fill_in("Cannot add “{}” to the playlist: {}", entry.track.title, error.message));
  };
  auto insert = Statement::prepare(connection, library::kInsertEntitySql);
  if (!insert) return add_failure(entries.front(), insert.error());
  std::optional<Statement> link;
  std::optional<std::int64_t> previous;
  for (const PlannedEntry& entry : entries) {
    const std::array<SqlParameter, 3> values = {list_id, entry.track.origin_track_id,
                                                 std::string(entry.track.database_uuid)};
    auto inserted = library::execute_with_parameters(*insert, values);
    if (!inserted) return add_failure(entry, inserted.error());
    rows_changed += connection.changes();
    const std::int64_t id = connection.last_insert_row_id();
    if (previous) {
      if (!link) {
        auto prepared = Statement::prepare(connection, library::kLinkEntitySql);
        if (!prepared) return fail(fill_in("Cannot preserve playlist track order: {}", prepared.error().message));
        link.emplace(std::move(prepared).value());
      }
      const std::array<SqlParameter, 3> link_values = {id, *previous, list_id};
      if (auto linked = run_guarded_update(connection, *link, link_values,
                                           {"Cannot preserve playlist track order: {}",
                                            "Could not safely link the playlist track order."});
          !linked) {
        return std::move(linked).error();
      }
      rows_changed += connection.changes();
    }
    previous = id;
  }
  return rows_changed;
}

// What must hold before the commit: every entry written, one complete
// chain, an intact database.
Result<void> verify_before_commit(const Connection& connection, std::int64_t list_id, std::size_t expected) {
  auto count = count_playlist_entities(connection, list_id);
  if (!count) return fail(fill_in("Cannot verify the new playlist: {}", count.error().message));
  if (static_cast<std::uint64_t>(*count) != expected) {
    return fail(fill_in("Playlist verification expected {} tracks but found {}. No changes were committed.",
                        expected, *count));
  }
  auto links = read_entity_links(connection, list_id);
  if (!links) return fail(fill_in("Cannot verify playlist order: {}", links.error().message));
  if (!is_valid_chain(*links)) return fail("The new playlist track chain is incomplete. No changes were committed.");
  auto integrity = library::query_text(connection, library::kQuickCheckSql);
  if (!integrity) return fail(fill_in("Database integrity verification failed: {}", integrity.error().message));
  if (!library::is_intact_check_row(*integrity)) {
    return fail(fill_in("Database integrity verification returned “{}”. No changes were committed.", *integrity));
  }
  return {};
}

// The committed playlist as `reader` sees it, which may be after other
// programs' commits: its flags, what the write answers for
// (committed_playlist.hpp) and an intact database. Its link need not end
// the chain: a playlist that another program appended right after it is
// linked from it. Returns the integrity text.
Result<std::string> read_committed(const Connection& reader, const PlaylistWrite& write, std::int64_t list_id) {
  auto flags = lookup_root_playlist_flags(reader, list_id);
  if (!flags) return fail(fill_in("Cannot verify the committed playlist flags: {}", flags.error().message));
  auto as_written = holds_as_written(reader, {list_id, write.name, 0, write.entries});
  if (!as_written) return fail(fill_in("Cannot verify the committed playlist: {}", as_written.error().message));
  auto integrity = library::query_text(reader, library::kQuickCheckSql);
  if (!integrity) return fail(fill_in("Cannot verify committed database integrity: {}", integrity.error().message));
  const bool verified = flags->is_persisted == 1 && flags->is_explicitly_exported == 1 && *as_written &&
                        library::is_intact_check_row(*integrity);
  if (!verified) {
    const std::string advice = write.backup_destination
                                   ? fill_in(" Keep the backup at {}.", *write.backup_destination)
                                   : std::string(" No backup was created; do not use the edited database.");
    return fail("The write completed, but final verification failed." + advice);
  }
  return std::move(integrity).value();
}

// Whether the editing connection is still open after the commit.
enum class EditingConnection { Open, Closed };

// The committed playlist as another connection sees it, on the file that
// was written: the one the held folder names before the reader opens and
// after its reads, whatever the library's path names by now. While the
// editing connection is open (in WAL mode this reader then goes through
// its "-shm") the reader closes first. Returns the integrity text.
Result<std::string> verify_after_commit(const PlaylistWrite& write, std::int64_t list_id,
                                        const library::BusyBudget& budget, EditingConnection editing) {
  const FileIdentity& written = write.inspected.identity();
  const auto still_written = [&] { return write.location.named_in_folder() == written; };
  const auto not_checked = [] { return fail(std::string(kMovedAfterCommitMessage)); };
  if (!still_written()) return not_checked();
  Result<std::string> checked = [&]() -> Result<std::string> {
    const library::OpenedAs held = write.location.held_name();
    auto reader = editing == EditingConnection::Open ? library::open_read_only_beside_editing(held, budget)
                                                     : library::open_read_only(held, budget);
    if (!reader) return std::move(reader).error();
    return read_committed(*reader, write, list_id);
  }();
  if (!still_written()) return not_checked();
  return checked;
}

// Everything between BEGIN IMMEDIATE and COMMIT; returns the new
// playlist's id. The caller's guard rolls back whatever this leaves.
Result<std::int64_t> write_inside_transaction(const Connection& connection, const PlaylistWrite& write,
                                              const platform::WallClock& clock) {
  // The file being written is the one the gates inspected, and still one
  // they would let edit.
  if (auto held = write.inspected.confirm_held_by(connection); !held) return std::move(held).error();
  const FileSinceInspection file = write.inspected.unchanged_since_inspection(connection)
                                       ? FileSinceInspection::Unchanged
                                       : FileSinceInspection::MayHaveChanged;
  if (auto editable = recheck_editing_verdict(connection, file); !editable) {
    return std::move(editable).error();
  }

  // What may have changed since the preview: the name, the library folder,
  // every planned track and its file.
  auto same_name = count_root_playlists_with_title(connection, write.name);
  if (!same_name) return fail(fill_in("Cannot validate the playlist name: {}", same_name.error().message));
  if (*same_name > 0) {
    return fail(fill_in("The database already reserves the root playlist name “{}”. Choose a different name.",
                        write.name));
  }
  const std::optional<fs::path> library_folder = library::resolve_library_root(write.root);
  if (!library_folder) return fail("Engine library disappeared.");
  if (auto tracks = check_planned_tracks(connection, *library_folder, write.entries); !tracks) {
    return std::move(tracks).error();
  }

  // The playlist, then its entries in plan order, every row changed from
  // here on accounted for.
  const WriteAccount account(connection);
  const std::string last_edit_time = platform::format_local_time(clock.now(), kLastEditTimePattern);
  auto playlist = append_playlist_to_root_chain(connection, write.name, last_edit_time);
  if (!playlist) return std::move(playlist).error();
  if (auto located = write.location.confirm(connection); !located) return std::move(located).error();
  auto entry_rows = write_entries(connection, playlist->id, write.entries);
  if (!entry_rows) return std::move(entry_rows).error();
  if (auto verified = verify_before_commit(connection, playlist->id, write.entries.size()); !verified) {
    return std::move(verified).error();
  }
  const WrittenRows written{playlist->id, write.name, playlist->rows_changed + *entry_rows, write.entries};
  if (auto accounted = account.check(connection, written); !accounted) return std::move(accounted).error();
  return playlist->id;
}

// write_inside_transaction within the environment's time budget. The limit
// is lifted again before the caller commits or its guard rolls back.
Result<std::int64_t> write_within_budget(const Connection& connection, const PlaylistWrite& write,
                                         const WriterEnvironment& environment) {
  const WriteBudget budget(connection, environment.write_budget);
  auto written = write_inside_transaction(connection, write, environment.backup.clock);
  if (!written && budget.ran_out()) return fail(std::string(kWriteOutOfTimeMessage));
  return written;
}

// BEGIN IMMEDIATE to COMMIT; the new playlist's id. Nothing is committed
// when this fails.
Result<std::int64_t> commit_playlist(Connection& editing, const PlaylistWrite& write,
                                     const WriterEnvironment& environment) {
  auto transaction = ProtectedTransaction::begin_immediate(editing);
  if (!transaction) return std::move(transaction).error();
  auto written = write_within_budget(editing, write, environment);
  if (!written) return std::move(written).error();
  if (auto located = write.location.confirm(editing); !located) return std::move(located).error();
  if (auto committed = transaction->commit(); !committed) return std::move(committed).error();
  return written;
}

}  // namespace

Result<WrittenPlaylist> write_planned_playlist(Connection editing, const PlaylistWrite& write,
                                               const WriterEnvironment& environment) {
  // The side files SQLite keeps beside the held file, in the held folder.
  const fs::path held_name = write.location.held_name().name;
  const CreatedSideFiles side_files(held_name);
  const std::optional<library::DatabaseHeader> header = library::read_database_header(editing);
  const bool wal = header && header->wal();
  if (wal) {
    if (auto room = check_room_for_wal_write(held_name, header->page_size(), write.entries.size()); !room) {
      return std::move(room).error();
    }
  }

  auto committed = commit_playlist(editing, write, environment);
  if (!committed) {
    side_files.remove_created(std::move(editing));
    return std::move(committed).error();
  }
  if (environment.after_commit) environment.after_commit();
  if (wal) {
    auto merged = merge_wal(editing);
    if (environment.after_merge) environment.after_merge();
    // What kept the log from being merged may be over by now: SQLite
    // merges it once more as the last connection closes.
    if (!merged) {
      editing = Connection(nullptr);
      if (side_files.log_left()) return std::move(merged).error();
    }
  }
  // The playlist is in m.db itself by now: a log that another program
  // writes from here on holds its own commits alone. The editing
  // connection stays open, outside any transaction, while the fresh reader
  // looks, unless it is closed already; the reader closes first.
  const EditingConnection still = editing.handle() != nullptr ? EditingConnection::Open : EditingConnection::Closed;
  auto integrity = verify_after_commit(write, *committed, environment.busy_budget, still);
  if (!integrity) return std::move(integrity).error();
  editing = Connection(nullptr);
  return WrittenPlaylist{*committed, std::move(integrity).value()};
}

}  // namespace vaskel::playlist
