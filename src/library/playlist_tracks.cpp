#include "library/playlist_tracks.hpp"

#include <unordered_map>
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

// The chain link of an entry that is not listed, or none when its link is
// not two integers: such an entry was never read before it took part in the
// order, and it does not make the playlist unreadable now.
std::optional<PlaylistTrackRow> read_unlisted_row(const Statement& statement) {
  auto id = statement.integer(0);
  auto next = statement.integer(1);
  if (!id || !next) return std::nullopt;
  return PlaylistTrackRow{{*id, *next}, std::nullopt};
}

// Columns in the order of kPlaylistTracksSql; the first failing column's
// error is the row's. An unlisted entry gives at most its link.
Result<std::optional<PlaylistTrackRow>> read_playlist_track_row(const Statement& statement) {
  auto found = statement.integer(9);
  if (!found) return std::move(found).error();
  if (*found == 0) return read_unlisted_row(statement);
  auto id = statement.integer(0);
  if (!id) return std::move(id).error();
  auto next = statement.integer(1);
  if (!next) return std::move(next).error();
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
      PlaylistTrackRow{{*id, *next},
                       PlaylistTrack{.entity_id = *id,
                                     .database_uuid = std::move(*uuid),
                                     .origin_track_id = *track_id,
                                     .artist = std::move(texts[0]),
                                     .title = std::move(texts[1]),
                                     .album = std::move(texts[2]),
                                     .path = std::move(texts[3]),
                                     .length = *length,
                                     .resolved = true}});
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
  auto statement = Statement::prepare(connection, kPlaylistTracksSql);
  if (!statement) return std::move(statement).error();
  if (auto bound = statement->bind(1, playlist_id); !bound) return std::move(bound).error();
  std::vector<PlaylistTrackRow> rows;
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return std::move(stepped).error();
    if (!*stepped) return rows;
    auto row = read_playlist_track_row(*statement);
    if (!row) return std::move(row).error();
    if (*row) rows.push_back(std::move(**row));
  }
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

Result<std::vector<PlaylistTrack>> load_playlist_tracks(const std::filesystem::path& root,
                                                        std::int64_t playlist_id,
                                                        const BusyBudget& budget) {
  auto database = locate_library_database(root);
  if (!database) return std::move(database).error();
  auto connection = open_read_only(*database, budget);
  if (!connection) return std::move(connection).error();
  if (auto exists = check_playlist_exists(*connection, playlist_id); !exists) {
    return std::move(exists).error();
  }
  auto rows = read_playlist_track_rows(*connection, playlist_id);
  if (!rows) return fail(fill_in(kTracksError, rows.error().message));
  return in_chain_order(std::move(*rows));
}

}  // namespace vaskel::library
