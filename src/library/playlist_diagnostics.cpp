/*
 * Runs the counting statements on one connection and folds them into a ConsistencyReading. The
 * order matters: table row counts come first, since they decide whether the rest runs, then link
 * counts and ancestry, then recent playlists and chains. The verdict starts true and is only ever
 * lowered, so a failure noted early survives the later tests. The counts gather in a local that is
 * moved into the reading at the very end; an earlier return leaves the diagnostics empty.
 */
#include "library/playlist_diagnostics.hpp"

#include <array>
#include <limits>

#include "library/playlist_order.hpp"
#include "library/single_row.hpp"
#include "library/tables/playlist_entity_table.hpp"
#include "library/tables/playlist_table.hpp"
#include "library/tables/track_table.hpp"

namespace vaskel::library {

namespace {

// Overflow is possible only when the signs differ, so the sign of b tells the direction: taking
// away a negative b can only pass the top, a positive one the bottom. 3 minus 5 gives -2 as usual,
// while the largest value minus -1 stays at the largest.
std::int64_t saturating_difference(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// None when a value has the wrong kind: such a row is left out.
std::optional<PlaylistSummary> read_summary(const Statement& row) {
  auto id = row.integer(0);
  auto title = row.optional_text(1);
  auto parent = row.integer(2);
  auto entries = row.integer(3);
  auto children = row.integer(4);
  auto edited = row.optional_text(5);
  auto persisted = row.integer(6);
  auto exported = row.integer(7);
  // All eight columns are read before the test. The two text columns may be NULL, which passes
  // here as an empty optional; a read that failed does not.
  if (!id || !title || !parent || !entries || !children || !edited || !persisted || !exported) {
    return std::nullopt;
  }
  return PlaylistSummary{
      .id = *id,
      .title = title->value_or(std::string(kUntitledPlaylist)),
      .parent_list_id = *parent,
      .entry_count = *entries,
      .child_count = *children,
      .last_edit_time = std::move(*edited),
      .is_persisted = *persisted != 0,
      .is_explicitly_exported = *exported != 0,
  };
}

}  // namespace

void to_json(OrderedJson& json, const PlaylistSummary& summary) {
  json = OrderedJson{
      {"id", summary.id},
      {"title", summary.title},
      {"parentListId", summary.parent_list_id},
      {"entryCount", summary.entry_count},
      {"childCount", summary.child_count},
      {"lastEditTime", optional_json(summary.last_edit_time)},
      {"isPersisted", summary.is_persisted},
      {"isExplicitlyExported", summary.is_explicitly_exported},
  };
}

void to_json(OrderedJson& json, const PlaylistDiagnostics& diagnostics) {
  json = OrderedJson{
      {"rootPlaylistCount", diagnostics.root_playlist_count},
      {"emptyPlaylistCount", diagnostics.empty_playlist_count},
      {"linkedTrackEntryCount", diagnostics.linked_track_entry_count},
      {"unresolvedTrackEntryCount", diagnostics.unresolved_track_entry_count},
      {"orphanParentCount", diagnostics.orphan_parent_count},
      {"orphanNextPlaylistCount", diagnostics.orphan_next_playlist_count},
      {"orphanPlaylistEntryCount", diagnostics.orphan_playlist_entry_count},
      {"orphanNextEntryCount", diagnostics.orphan_next_entry_count},
      {"playlistChainIssueCount", diagnostics.playlist_chain_issue_count},
      {"entryChainIssueCount", diagnostics.entry_chain_issue_count},
      {"recentPlaylists", diagnostics.recent_playlists},
  };
}

std::vector<PlaylistSummary> read_recent_playlists(Statement& statement) {
  std::vector<PlaylistSummary> summaries;
  for (;;) {
    auto row = statement.step();
    if (!row || !*row) break;
    auto summary = read_summary(statement);
    if (summary) summaries.push_back(std::move(*summary));
  }
  return summaries;
}

ConsistencyReading read_playlist_diagnostics(const Connection& connection) {
  ConsistencyReading reading;

  // The three tables must exist. One that is missing leaves nothing to
  // check; one whose lookup fails leaves the library unchecked, which is
  // not consistent.
  constexpr std::array<std::string_view, 3> kTables = {kPlaylistTable, kPlaylistEntityTable, kTrackTable};
  // In the order of kTables. Track's count goes unused beyond showing that the table exists.
  std::array<std::int64_t, 3> rows{};
  for (std::size_t i = 0; i < kTables.size(); ++i) {
    auto count = table_row_count(connection, kTables[i]);
    // Two layers: the outer one fails when the lookup does, the inner one is empty when the table
    // is absent.
    if (!count) {
      reading.consistent = false;
      return reading;
    }
    if (!*count) return reading;
    rows[i] = **count;
  }
  const std::int64_t playlist_rows = rows[0];
  const std::int64_t entry_rows = rows[1];

  // A count that decides consistency and cannot be read counts against it.
  const auto deciding_count = [&](std::string_view sql) -> std::int64_t {
    // The 0 returned for a failed read looks like a count without findings; the lowered flag is
    // what keeps the verdict from passing on it.
    auto count = query_integer(connection, sql);
    if (!count) reading.consistent = false;
    return count ? *count : 0;
  };

  PlaylistDiagnostics diagnostics;
  // The three counts made with query_count, and the difference below them, are reported without
  // weighing on the verdict.
  diagnostics.root_playlist_count = query_count(connection, kCountRootPlaylistsSql);
  diagnostics.empty_playlist_count = query_count(connection, kCountEmptyPlaylistsSql);
  diagnostics.linked_track_entry_count = query_count(connection, kCountLinkedTrackEntriesSql);
  // With 10 entries and 12 joined rows this is -2.
  diagnostics.unresolved_track_entry_count =
      saturating_difference(entry_rows, diagnostics.linked_track_entry_count);
  diagnostics.orphan_parent_count = deciding_count(kCountOrphanParentsSql);
  diagnostics.orphan_next_playlist_count = deciding_count(kCountOrphanNextPlaylistsSql);
  diagnostics.orphan_playlist_entry_count = deciding_count(kCountOrphanEntriesSql);
  diagnostics.orphan_next_entry_count = deciding_count(kCountOrphanNextEntriesSql);
  // Without playlists the ancestry keeps its defaults, neither cyclic nor too deep.
  if (playlist_rows > 0) {
    auto ancestry = read_playlist_ancestry(connection);
    if (ancestry) {
      reading.ancestry = *ancestry;
    } else {
      reading.consistent = false;
    }
  }
  // Known before the recent playlists are read: a tree the write would
  // hang on is never called consistent, whatever else cannot be reported.
  reading.consistent = reading.consistent && !reading.ancestry.cycle && !reading.ancestry.too_deep;

  auto recent = Statement::prepare(connection, kRecentPlaylistsSql);
  if (!recent || recent->parameter_count() != 0) return reading;
  diagnostics.recent_playlists = read_recent_playlists(*recent);

  // An empty table has no chains, so its statement is skipped.
  diagnostics.playlist_chain_issue_count =
      playlist_rows > 0 ? count_chain_issues(connection, kPlaylistChains) : 0;
  diagnostics.entry_chain_issue_count =
      entry_rows > 0 ? count_chain_issues(connection, kEntryChains) : 0;

  // The earlier value leads the conjunction, so a failed count, standing as 0 below, cannot turn
  // the verdict back to true.
  reading.consistent = reading.consistent && diagnostics.orphan_parent_count == 0 &&
                       diagnostics.orphan_next_playlist_count == 0 &&
                       diagnostics.orphan_playlist_entry_count == 0 &&
                       diagnostics.orphan_next_entry_count == 0 &&
                       diagnostics.playlist_chain_issue_count == 0 &&
                       diagnostics.entry_chain_issue_count == 0;
  reading.diagnostics = std::move(diagnostics);
  return reading;
}

}  // namespace vaskel::library
