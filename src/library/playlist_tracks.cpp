#include "library/playlist_tracks.hpp"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/chain_link.hpp"
#include "common/fill.hpp"
#include "library/connection.hpp"
#include "library/locations.hpp"
#include "library/playlist_order.hpp"
#include "library/single_row.hpp"
#include "library/tables/playlist_entity_table.hpp"
#include "library/tables/playlist_table.hpp"

namespace vaskel::library {

namespace {

constexpr std::string_view kResolveError = "Cannot resolve the selected playlist: {}";
constexpr std::string_view kGoneMessage = "The selected playlist no longer exists.";
constexpr std::string_view kTracksError = "Cannot read playlist tracks: {}";

struct PlaylistTrackRow {
  ChainLink link;                       // PlaylistEntity.id and nextEntityId
  std::optional<PlaylistTrack> track;   // none for an entry that is not listed
};

std::string track_query(std::string_view columns, std::string_view where) {
  std::string sql(columns);
  sql += kEntryTracksJoinSql;
  sql += where;
  return sql;
}

// An entry's link and whether it is listed (its track found and available).
struct EntryLink {
  ChainLink link;
  bool listed = false;
};

// Columns 0 and 1 and the found flag in `found_column`. None for an entry
// that is not listed and whose link is not two integers: such an entry was
// never read before it took part in the order, and it does not make the
// playlist unreadable now.
Result<std::optional<EntryLink>> read_entry_link(const Statement& statement, int found_column) {
  auto found = statement.integer(found_column);
  if (!found) return std::move(found).error();
  auto id = statement.integer(0);
  auto next = statement.integer(1);
  if (*found == 0 && (!id || !next)) return std::optional<EntryLink>();
  if (!id) return std::move(id).error();
  if (!next) return std::move(next).error();
  return std::optional<EntryLink>(EntryLink{{*id, *next}, *found != 0});
}

// Columns in the order of kEntryTrackColumnsSql; the first failing column's
// error is the row's. An unlisted entry gives at most its link.
Result<std::optional<PlaylistTrackRow>> read_playlist_track_row(const Statement& statement) {
  auto entry = read_entry_link(statement, 9);
  if (!entry) return std::move(entry).error();
  if (!*entry) return std::optional<PlaylistTrackRow>();
  const ChainLink link = (*entry)->link;
  if (!(*entry)->listed) return std::optional<PlaylistTrackRow>(PlaylistTrackRow{link, std::nullopt});
  auto uuid = statement.text(2);
  if (!uuid) return std::move(uuid).error();
  auto track_id = statement.integer(3);
  if (!track_id) return std::move(track_id).error();
  std::optional<std::string> texts[4];
  for (int column = 4; column < 8; ++column) {
    auto text = statement.optional_text(column);
    if (!text) return std::move(text).error();
    texts[column - 4] = std::move(*text);
  }
  auto length = statement.optional_integer(8);
  if (!length) return std::move(length).error();
  return std::optional<PlaylistTrackRow>(
      PlaylistTrackRow{link,
                       PlaylistTrack{.entity_id = link.id,
                                     .database_uuid = std::move(*uuid),
                                     .origin_track_id = *track_id,
                                     .artist = std::move(texts[0]),
                                     .title = std::move(texts[1]),
                                     .album = std::move(texts[2]),
                                     .path = std::move(texts[3]),
                                     .length = *length,
                                     .resolved = true}});
}

// Steps `statement` to its end, handing each row that `read` gives to
// `take`; the first error stops it.
template <class Read, class Take>
Result<void> read_rows(Statement& statement, Read read, Take take) {
  for (;;) {
    auto stepped = statement.step();
    if (!stepped) return std::move(stepped).error();
    if (!*stepped) return {};
    auto row = read(statement);
    if (!row) return std::move(row).error();
    if (*row) take(std::move(**row));
  }
}

Result<Statement> prepare_for_playlist(const Connection& connection, std::string_view columns,
                                       std::string_view where, std::int64_t playlist_id) {
  auto statement = Statement::prepare(connection, track_query(columns, where));
  if (!statement) return statement;
  if (auto bound = statement->bind(1, playlist_id); !bound) return std::move(bound).error();
  return statement;
}

// Fails with kResolveError or kGoneMessage.
Result<void> check_playlist_exists(const Connection& connection, std::int64_t playlist_id) {
  auto statement = Statement::prepare(connection, kPlaylistExistsSql);
  if (!statement) return fail(fill_in(kResolveError, statement.error().message));
  auto count = query_row_integer_by_id(*statement, playlist_id);
  if (!count) return fail(fill_in(kResolveError, count.error().message));
  if (*count != 1) return fail(std::string(kGoneMessage));
  return {};
}

Result<std::vector<PlaylistTrackRow>> read_playlist_track_rows(const Connection& connection,
                                                               std::int64_t playlist_id) {
  auto statement = prepare_for_playlist(connection, kEntryTrackColumnsSql, kOfPlaylistSql, playlist_id);
  if (!statement) return std::move(statement).error();
  std::vector<PlaylistTrackRow> rows;
  auto read = read_rows(*statement, read_playlist_track_row,
                        [&rows](PlaylistTrackRow row) { rows.push_back(std::move(row)); });
  if (!read) return std::move(read).error();
  return rows;
}

// The ids of the listed entries in the order of all the playlist's entries,
// each once, from the links and found flags alone.
Result<std::vector<std::int64_t>> read_listed_order(const Connection& connection, std::int64_t playlist_id) {
  auto statement = prepare_for_playlist(connection, kEntryLinkColumnsSql, kOfPlaylistSql, playlist_id);
  if (!statement) return std::move(statement).error();
  std::vector<ChainLink> links;
  std::unordered_set<std::int64_t> listed;
  auto read = read_rows(
      *statement, [](const Statement& row) { return read_entry_link(row, 2); },
      [&](const EntryLink& entry) {
        links.push_back(entry.link);
        if (entry.listed) listed.insert(entry.link.id);
      });
  if (!read) return std::move(read).error();
  std::vector<std::int64_t> order;
  order.reserve(listed.size());
  for (const std::int64_t id : order_entities_by_chain(links)) {
    if (listed.erase(id) != 0) order.push_back(id);
  }
  return order;
}

// The tracks of the listed entries `ids`, in their order; an entry matching
// two Track rows is listed with the later one, as in the whole list.
Result<std::vector<PlaylistTrack>> read_tracks_of_entries(const Connection& connection, std::int64_t playlist_id,
                                                          std::span<const std::int64_t> ids) {
  auto statement =
      prepare_for_playlist(connection, kEntryTrackColumnsSql, kOfPlaylistEntrySql, playlist_id);
  if (!statement) return std::move(statement).error();
  std::vector<PlaylistTrack> tracks;
  tracks.reserve(ids.size());
  for (const std::int64_t id : ids) {
    statement->reset();
    if (auto bound = statement->bind(2, id); !bound) return std::move(bound).error();
    std::optional<PlaylistTrack> latest;
    auto read = read_rows(*statement, read_playlist_track_row, [&latest](PlaylistTrackRow row) {
      if (row.track) latest = std::move(row.track);
    });
    if (!read) return std::move(read).error();
    if (latest) tracks.push_back(std::move(*latest));
  }
  return tracks;
}

// The order and the rows come from one read transaction, so that a write of
// another program between them cannot leave a place of the range empty; it
// ends when the connection closes.
Result<PlaylistTrackRange> read_track_range(const Connection& connection, std::int64_t playlist_id,
                                            TrackRange range) {
  if (auto begun = execute(connection, "BEGIN"); !begun) return std::move(begun).error();
  auto order = read_listed_order(connection, playlist_id);
  if (!order) return std::move(order).error();
  const std::uint64_t total = order->size();
  const std::uint64_t first = std::min(range.offset, total);
  const std::uint64_t count = std::min(range.limit, total - first);
  auto tracks = read_tracks_of_entries(connection, playlist_id, std::span(*order).subspan(first, count));
  if (!tracks) return std::move(tracks).error();
  return PlaylistTrackRange{total, std::move(*tracks)};
}

// The main database of `root`, open, and the playlist found in it.
Result<Connection> open_with_playlist(const std::filesystem::path& root, std::int64_t playlist_id,
                                      const BusyBudget& budget) {
  auto database = locate_library_database(root);
  if (!database) return std::move(database).error();
  auto connection = open_read_only(*database, budget);
  if (!connection) return connection;
  if (auto exists = check_playlist_exists(*connection, playlist_id); !exists) {
    return std::move(exists).error();
  }
  return connection;
}

// The listed rows' tracks in the order of all the playlist's entries, so that
// an unlisted entry between two listed ones leaves the order around it as
// stored. An entry id held by two rows (one entry matching two Track rows
// with the same origin, in a damaged library) is listed once, with the later
// row's values.
std::vector<PlaylistTrack> in_chain_order(std::vector<PlaylistTrackRow> rows) {
  std::vector<ChainLink> links;
  links.reserve(rows.size());
  std::unordered_map<std::int64_t, PlaylistTrack> by_id;
  by_id.reserve(rows.size());
  for (PlaylistTrackRow& row : rows) {
    links.push_back(row.link);
    if (row.track) by_id.insert_or_assign(row.link.id, std::move(*row.track));
  }
  std::vector<PlaylistTrack> ordered;
  ordered.reserve(by_id.size());
  for (const std::int64_t id : order_entities_by_chain(links)) {
    auto taken = by_id.extract(id);
    if (!taken.empty()) ordered.push_back(std::move(taken.mapped()));
  }
  return ordered;
}

}  // namespace

void append_json(std::string& out, const PlaylistTrack& track) {
  out += R"({"entityId":)";
  append_json_integer(out, track.entity_id);
  out += R"(,"databaseUuid":)";
  append_json_string(out, track.database_uuid);
  out += R"(,"originTrackId":)";
  append_json_integer(out, track.origin_track_id);
  out += R"(,"artist":)";
  append_json_or_null(out, track.artist);
  out += R"(,"title":)";
  append_json_or_null(out, track.title);
  out += R"(,"album":)";
  append_json_or_null(out, track.album);
  out += R"(,"path":)";
  append_json_or_null(out, track.path);
  out += R"(,"length":)";
  append_json_or_null(out, track.length);
  out += R"(,"resolved":)";
  append_json_bool(out, track.resolved);
  out += '}';
}

void append_json(std::string& out, const PlaylistTrackRange& range) {
  out += R"({"total":)";
  append_json_integer(out, range.total);
  out += R"(,"tracks":)";
  append_json_array(out, std::span<const PlaylistTrack>(range.tracks));
  out += '}';
}

Result<std::vector<PlaylistTrack>> load_playlist_tracks(const std::filesystem::path& root,
                                                        std::int64_t playlist_id,
                                                        const BusyBudget& budget) {
  auto connection = open_with_playlist(root, playlist_id, budget);
  if (!connection) return std::move(connection).error();
  auto rows = read_playlist_track_rows(*connection, playlist_id);
  if (!rows) return fail(fill_in(kTracksError, rows.error().message));
  return in_chain_order(std::move(*rows));
}

Result<PlaylistTrackRange> load_playlist_tracks(const std::filesystem::path& root, std::int64_t playlist_id,
                                                TrackRange range, const BusyBudget& budget) {
  auto connection = open_with_playlist(root, playlist_id, budget);
  if (!connection) return std::move(connection).error();
  auto tracks = read_track_range(*connection, playlist_id, range);
  if (!tracks) return fail(fill_in(kTracksError, tracks.error().message));
  return tracks;
}

}  // namespace vaskel::library
