#include "support/synthetic_library.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <sstream>
#include <string_view>
#include <system_error>

#include "common/fill.hpp"
#include "library/connection.hpp"
#include "library/locations.hpp"
#include "library/read_only.hpp"
#include "support/match_corpus.hpp"
#include "support/quick_cues.hpp"

namespace vaskel::bench {

namespace fs = std::filesystem;
using library::Connection;
using library::Statement;

namespace {

constexpr std::int64_t kFolderSize = 20;  // a top-level folder and its 19 children

Result<Connection> create_database(const fs::path& path) {
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                                 nullptr);
  Connection connection(handle);
  if (rc != SQLITE_OK) return fail(fill_in("Cannot create {}: {}", path.string(), connection.last_error()));
  return connection;
}

Result<void> exec(const Connection& connection, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(connection.handle(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : connection.last_error();
    sqlite3_free(message);
    return fail(std::move(text));
  }
  return {};
}

// Binds the values in order from position 1 and runs the statement to its
// end, ready for the next row.
template <class... Values>
Result<void> run(Statement& statement, const Values&... values) {
  int position = 0;
  const Result<void> bound[] = {statement.bind(++position, values)...};
  for (const Result<void>& each : bound) {
    if (!each) return each;
  }
  auto stepped = statement.step();
  statement.reset();
  if (!stepped) return std::move(stepped).error();
  return {};
}

Result<std::string> read_text_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(fill_in("Cannot read the schema dump {}", path.string()));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The columns of track i (from 1).
struct SyntheticTrack {
  std::string artist;
  std::string title;
  std::string file;
  bool streaming = false;
  std::string path;  // relative to the library folder
  std::int64_t available = 1;
};

// A well-mixed hash of n (splitmix64's finaliser): the same words for the
// same n on every run.
std::uint64_t mixed(std::uint64_t n) {
  n += 0x9E3779B97F4A7C15u;
  n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9u;
  n = (n ^ (n >> 27)) * 0x94D049BB133111EBu;
  return n ^ (n >> 31);
}

// Word w of a made-up language: two to four syllables.
std::string made_up_word(std::uint64_t w) {
  static constexpr std::string_view kSyllables[] = {"ka", "lo", "mi", "ra", "tu", "ve", "zo", "ni",
                                                    "be", "da", "fi", "go", "ha", "je", "ku", "le",
                                                    "mo", "nu", "pa", "ri", "sa", "to", "vi", "ze"};
  std::uint64_t bits = mixed(w);
  const std::uint64_t syllables = 2 + bits % 3;
  std::string word;
  for (std::uint64_t s = 0; s < syllables; ++s) {
    bits /= 3 + s;
    word += kSyllables[bits % std::size(kSyllables)];
  }
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// One to `most` words of a pool of `pool` words, picked by `seed`.
std::string phrase(std::uint64_t seed, std::uint64_t pool, std::uint64_t most, std::uint64_t salt) {
  std::uint64_t bits = mixed(seed ^ salt);
  const std::uint64_t count = 1 + bits % most;
  std::string text;
  for (std::uint64_t i = 0; i < count; ++i) {
    bits = mixed(bits);
    if (i > 0) text += ' ';
    text += made_up_word(salt + bits % pool);
  }
  return text;
}

// One to `most` of the title words, picked by `seed`.
std::string title_phrase(std::uint64_t seed, std::uint64_t most) {
  std::uint64_t bits = mixed(seed ^ 0x5EED);
  const std::uint64_t count = 1 + bits % most;
  std::string text;
  for (std::uint64_t i = 0; i < count; ++i) {
    bits = mixed(bits);
    if (i > 0) text += ' ';
    text += testing::kCollectionTitleWords[bits % testing::kCollectionTitleWords.size()];
  }
  return text;
}

// Texts as varied as a real collection's, so that a misspelt request meets
// a handful of similar tracks rather than all of them: about 30,000
// artists of one to three words from 25,000, titles of one to four words
// from 8,000, some with a version. Or, with few artists, titles of one to
// four of the title words, many with a version or another artist's remix.
constexpr std::int64_t kTracksPerFavouriteArtist = 115;

std::string few_artists_title(std::uint64_t n, std::uint64_t favourites) {
  std::string title = title_phrase(n, 4);
  if (n % 13 == 0) return title + " (Extended Mix)";
  if (n % 7 == 0) return title + " (Original Mix)";
  if (n % 5 == 0) return title + " (" + phrase((n / 5) % favourites, 20000, 3, 1u << 22) + " Remix)";
  return title;
}

SyntheticTrack synthetic_track(std::int64_t i, const SyntheticLibrarySize& size) {
  const auto n = static_cast<std::uint64_t>(i);
  SyntheticTrack track;
  const auto favourites = static_cast<std::uint64_t>(std::max<std::int64_t>(1, size.tracks / kTracksPerFavouriteArtist));
  track.artist = size.few_artists ? phrase(n % favourites, 20000, 3, 1u << 22) : phrase(n % 30011, 25000, 3, 1u << 20);
  if (size.few_artists) {
    track.title = few_artists_title(n, favourites);
  } else {
    const std::string_view version = i % 13 == 0 ? " (Extended Mix)" : i % 7 == 0 ? " (Original Mix)" : "";
    track.title = phrase(n, 8000, 4, 1u << 21) + std::string(version);
  }
  // A copy counter keeps the names of equal tags apart in the one folder.
  track.file = size.few_artists ? fill_in("{} - {} ({}).mp3", track.artist, track.title, i)
                                : fill_in("{} - {}.mp3", track.artist, i);
  track.streaming = i % 97 == 0;
  const std::string folder = size.few_artists ? "../Music/" : "../Music/" + track.artist + "/";
  track.path = track.streaming ? fill_in("streaming/{}", i) : folder + track.file;
  track.available = i % 50 == 0 ? 0 : 1;
  return track;
}

Result<void> add_tracks(const Connection& db, const SyntheticLibrarySize& size) {
  auto insert = Statement::prepare(
      db,
      "INSERT INTO Track (artist, title, album, filename, path, length, isAvailable, "
      "streamingSource, uri) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  if (!insert) return std::move(insert).error();
  for (std::int64_t i = 1; i <= size.tracks; ++i) {
    const SyntheticTrack track = synthetic_track(i, size);
    auto added = run(*insert, track.artist, track.title, fill_in("Album {}", i % 1201), track.file,
                     track.path, std::int64_t{180 + i % 240}, track.available,
                     std::string_view(track.streaming ? "tidal" : ""),
                     track.streaming ? fill_in("tidal:tracks:{}", i) : std::string());
    if (!added) return added;
  }
  return {};
}

// Engine DJ writes eight cue slots; track i has i % 9 of them set.
Result<void> add_hot_cues(const Connection& db, std::int64_t count) {
  auto update = Statement::prepare(db, "UPDATE PerformanceData SET quickCues = ?1 WHERE trackId = ?2");
  if (!update) return std::move(update).error();
  std::vector<testing::Bytes> blobs;
  for (int set = 0; set <= 8; ++set) {
    std::vector<double> positions(8, -1.0);
    for (int cue = 0; cue < set; ++cue) positions[static_cast<std::size_t>(cue)] = 44100.0 * (cue + 1);
    blobs.push_back(testing::engine_quick_cues(positions));
  }
  for (std::int64_t i = 1; i <= count; ++i) {
    const testing::Bytes& blob = blobs[static_cast<std::size_t>(i % 9)];
    auto added = run(*update, std::span<const std::uint8_t>(blob), i);
    if (!added) return added;
  }
  return {};
}

Result<void> write_small_file(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (error || !out) return fail(fill_in("Cannot write {}", path.string()));
  return {};
}

constexpr std::string_view kMpegFrame("\xFF\xFB\x90\x64", 4);  // an MPEG frame header

// A file for every local track, and a stem file for every 20th track named
// by its row id and the library's UUID.
Result<void> write_track_files(const fs::path& library_folder, const SyntheticLibrarySize& size,
                               const std::string& uuid) {
  for (std::int64_t i = 1; i <= size.tracks; ++i) {
    const SyntheticTrack track = synthetic_track(i, size);
    if (!track.streaming) {
      if (auto written = write_small_file(library_folder / track.path, kMpegFrame); !written) return written;
    }
    if (i % 20 == 0) {
      const fs::path stem = library_folder / "Stems" / track.artist / fill_in("{} {}.stems", i, uuid);
      if (auto written = write_small_file(stem, "stems"); !written) return written;
    }
  }
  return {};
}

// Appends playlists with nextListId 0, as Engine DJ does: its insert
// triggers link the previous tail of the parent to each new one.
Result<std::vector<std::int64_t>> add_playlists(const Connection& db, std::int64_t count) {
  auto insert = Statement::prepare(
      db,
      "INSERT INTO Playlist (title, parentListId, isPersisted, nextListId, lastEditTime, "
      "isExplicitlyExported) VALUES (?1, ?2, 1, 0, ?3, 1)");
  if (!insert) return std::move(insert).error();
  std::vector<std::int64_t> leaves;
  std::int64_t folder = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const bool is_folder = i % kFolderSize == 0;
    const std::int64_t parent = is_folder ? 0 : folder;
    const std::string edited = fill_in("2024-{}-{} 12:00:00", 1 + i % 9, 10 + i % 18);
    auto added = run(*insert, fill_in("{} {}", is_folder ? "Folder" : "Set", i), parent, edited);
    if (!added) return std::move(added).error();
    const std::int64_t id = sqlite3_last_insert_rowid(db.handle());
    if (is_folder) {
      folder = id;
    } else {
      leaves.push_back(id);
    }
  }
  return leaves;
}

// Entries in chain order, each linked to the next one's id. The ids are
// known in advance: AUTOINCREMENT in one transaction hands them out one
// after another, which each insert confirms.
Result<void> add_entries(const Connection& db, const std::vector<std::int64_t>& playlists,
                         const SyntheticLibrarySize& size, const std::string& uuid) {
  const std::int64_t tracks = size.tracks;
  std::int64_t count = size.entries;
  auto insert = Statement::prepare(
      db,
      "INSERT INTO PlaylistEntity (listId, trackId, databaseUuid, nextEntityId, "
      "membershipReference) VALUES (?1, ?2, ?3, ?4, 0)");
  if (!insert) return std::move(insert).error();
  auto first = Statement::prepare(db, "SELECT COALESCE(MAX(id), 0) + 1 FROM PlaylistEntity");
  if (!first) return std::move(first).error();
  if (auto row = first->step(); !row || !*row) return fail("Cannot read the next entry id");
  std::int64_t next_id = *first->integer(0);

  const auto lists = static_cast<std::int64_t>(playlists.size());
  for (std::int64_t p = 0; p < lists && count > 0; ++p) {
    const std::int64_t even = count / (lists - p) + (count % (lists - p) != 0);
    const std::int64_t here = std::min({tracks, count, p == 0 ? size.longest_playlist : even});
    const std::int64_t start = (p * 7'919) % tracks;
    for (std::int64_t k = 0; k < here; ++k) {
      const std::int64_t track = 1 + (start + k) % tracks;
      const std::int64_t next = k + 1 < here ? next_id + 1 : 0;
      auto added = run(*insert, playlists[static_cast<std::size_t>(p)], track, uuid, next);
      if (!added) return added;
      if (sqlite3_last_insert_rowid(db.handle()) != next_id) return fail("Entry ids are not consecutive");
      ++next_id;
    }
    count -= here;
  }
  return {};
}

}  // namespace

Result<std::int64_t> add_synthetic_track(const fs::path& root, std::string_view artist, std::string_view title) {
  const fs::path library_folder = root / library::kLibraryFolderName;
  const fs::path database = library_folder / library::kDatabaseFolderName / library::kMainDatabaseName;
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(database.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
  const Connection db(handle);
  if (rc != SQLITE_OK) return fail(fill_in("Cannot open {}: {}", database.string(), db.last_error()));
  const std::string file = fill_in("{} - {}.mp3", artist, title);
  const std::string path = fill_in("../Music/{}/{}", artist, file);
  auto insert = Statement::prepare(
      db, "INSERT INTO Track (artist, title, filename, path, length, isAvailable) VALUES (?1, ?2, ?3, ?4, 200, 1)");
  if (!insert) return std::move(insert).error();
  if (auto added = run(*insert, artist, title, file, path); !added) return std::move(added).error();
  const std::int64_t id = sqlite3_last_insert_rowid(handle);
  if (auto written = write_small_file(library_folder / path, kMpegFrame); !written) return written.error();
  return id;
}

Result<fs::path> make_one_track_library(const fs::path& root, std::string_view artist,
                                        std::string_view title) {
  const SyntheticLibrarySize size{.tracks = 0, .playlists = 0, .entries = 0, .longest_playlist = 0};
  if (auto made = make_synthetic_library(root, size); !made) return made.error();
  if (auto added = add_synthetic_track(root, artist, title); !added) return added.error();
  return root / "Music" / std::string(artist) / fill_in("{} - {}.mp3", artist, title);
}

fs::path default_schema_dump() {
  return fs::path(VASKEL_TEST_DATA_DIR) / "engine-schemas" / "m.db-3.0.2.sql";
}

Result<fs::path> make_synthetic_library(const fs::path& root, const SyntheticLibrarySize& size,
                                        const fs::path& schema_dump) {
  const fs::path folder = root / library::kLibraryFolderName / library::kDatabaseFolderName;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(fill_in("Cannot create {}: {}", folder.string(), error.message()));
  auto schema = read_text_file(schema_dump);
  if (!schema) return std::move(schema).error();
  const fs::path path = folder / library::kMainDatabaseName;
  auto db = create_database(path);
  if (!db) return std::move(db).error();

  if (auto made = exec(*db, *schema); !made) return fail("Cannot load the schema: " + made.error().message);
  auto uuid_query = Statement::prepare(*db, "SELECT uuid FROM Information LIMIT 1");
  if (!uuid_query) return std::move(uuid_query).error();
  if (auto row = uuid_query->step(); !row || !*row) return fail("The schema has no Information row");
  const auto uuid = uuid_query->text(0);
  if (!uuid) return uuid.error();

  // Only this connection's settings: a cache that holds the whole build and
  // no syncing, since a half-made benchmark library is simply made again.
  // Neither setting is stored in the file.
  if (auto tuned = exec(*db, "PRAGMA cache_size = -1000000; PRAGMA synchronous = OFF; PRAGMA temp_store = MEMORY"); !tuned) {
    return tuned.error();
  }
  if (auto begun = exec(*db, "BEGIN"); !begun) return begun.error();
  if (auto tracks = add_tracks(*db, size); !tracks) return tracks.error();
  if (size.hot_cues) {
    if (auto cues = add_hot_cues(*db, size.tracks); !cues) return cues.error();
  }
  auto leaves = add_playlists(*db, size.playlists);
  if (!leaves) return leaves.error();
  if (size.tracks > 0) {
    auto entries = add_entries(*db, *leaves, size, *uuid);
    if (!entries) return entries.error();
  }
  if (auto committed = exec(*db, "COMMIT"); !committed) return committed.error();
  if (size.track_files) {
    if (auto written = write_track_files(folder.parent_path(), size, *uuid); !written) {
      return written.error();
    }
  }
  return path;
}

Result<library::TrackCatalog> read_synthetic_catalog(const std::filesystem::path& root) {
  auto database = library::locate_library_database(root);
  if (!database) return std::move(database).error();
  auto connection = library::open_read_only(*database);
  if (!connection) return std::move(connection).error();
  return library::load_catalog_tracks(*connection, [](ProgressStage, std::uint64_t, std::uint64_t) {});
}

}  // namespace vaskel::bench
