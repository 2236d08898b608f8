// The playlist browser's statement, with its table of available tracks,
// against the plainest statement that asks the same question, on seeded
// random libraries in the real 3.0.2 schema and in the minimal subset:
// tracks available or not, duplicated, of another library or without an
// identity; entries naming no track or no playlist, repeated, with values
// of unexpected kinds (texts, whole and fractional reals, blobs, other
// cases); empty playlists. Every row, with each value's kind, must be the
// same.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "library/playlist_browser.hpp"
#include "library/read_only.hpp"
#include "support/engine_library.hpp"
#include "support/reference_browser_query.hpp"
#include "support/fixture_files.hpp"

namespace vaskel::library {
namespace {

using testing::EngineLibrary;
using testing::EngineSchema;
using testing::SqlValue;

constexpr int kSeeds = 40;

// One row as text that keeps every value's kind apart.
std::string row_text(sqlite3_stmt* statement) {
  std::string row;
  for (int column = 0; column < sqlite3_column_count(statement); ++column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    row += std::to_string(sqlite3_column_type(statement, column)) + ":" + (text ? text : "") + "|";
  }
  return row;
}

// Every row of the plain statement, sorted: the row order carries no meaning.
std::vector<std::string> reference_rows(sqlite3* db) {
  const std::string_view sql = testing::kReferenceBrowserSql;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db);
    return {};
  }
  std::vector<std::string> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) rows.push_back(row_text(statement));
  EXPECT_EQ(sqlite3_finalize(statement), SQLITE_OK) << sqlite3_errmsg(db);
  std::sort(rows.begin(), rows.end());
  return rows;
}

// SQLite's number for a storage class, as row_text writes it.
int sqlite_type(StorageClass kind) {
  switch (kind) {
    case StorageClass::Integer: return SQLITE_INTEGER;
    case StorageClass::Real: return SQLITE_FLOAT;
    case StorageClass::Text: return SQLITE_TEXT;
    case StorageClass::Blob: return SQLITE_BLOB;
    case StorageClass::Null: return SQLITE_NULL;
  }
  return SQLITE_NULL;
}

// The product's rows, as the browser prepares its statement on a
// read-only connection of its own, written as row_text writes them (the
// browser's columns hold integers and texts only).
std::vector<std::string> product_rows(const EngineLibrary& library) {
  auto connection = open_read_only(library.main_database());
  if (!connection) {
    ADD_FAILURE() << connection.error().message;
    return {};
  }
  auto statement = prepare_playlist_browser_statement(*connection);
  if (!statement) {
    ADD_FAILURE() << statement.error().message;
    return {};
  }
  std::vector<std::string> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) {
      ADD_FAILURE() << row.error().message;
      return {};
    }
    if (!*row) break;
    std::string text;
    for (int column = 0; column < 6; ++column) {
      const ColumnValue value = statement->value(column);
      text += std::to_string(sqlite_type(statement->storage_class(column)));
      text += ":";
      if (const auto* integer = std::get_if<std::int64_t>(&value)) text += std::to_string(*integer);
      if (const auto* chars = std::get_if<SqlTextBytes>(&value)) text += chars->bytes;
      text += "|";
    }
    rows.push_back(std::move(text));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Values drawn for a column; the subset, which has no column types, keeps
// the odd kinds as they come, the real schema turns what it can into its
// columns' kinds.
template <class Random>
SqlValue pick(Random& random, const std::vector<SqlValue>& choices) {
  return choices[random() % choices.size()];
}

void fill_library(EngineLibrary& library, std::mt19937_64& random) {
  auto& db = library.db();
  const std::string own = library.database_uuid();
  // Triggers off: Engine DJ's would fill in missing identities and relink
  // chains, and the point is what a damaged or foreign library holds.
  db.set_triggers_enabled(false);
  db.exec("BEGIN");
  const std::int64_t tracks = static_cast<std::int64_t>(random() % 60);
  const std::int64_t ids = std::max<std::int64_t>(1, tracks / 2 + 3);  // origins repeat on the subset
  std::string upper_own = own;
  std::transform(upper_own.begin(), upper_own.end(), upper_own.begin(), [](unsigned char c) { return std::toupper(c); });
  const std::vector<SqlValue> uuids = {own, own, own, std::string("other-library"), nullptr, upper_own,
                                       testing::Blob{std::vector<std::uint8_t>(own.begin(), own.end())}};
  const std::vector<SqlValue> availability = {std::int64_t{1}, std::int64_t{1}, std::int64_t{1},
                                              std::int64_t{0}, nullptr, std::int64_t{2},
                                              std::string("1"), 1.0};
  for (std::int64_t i = 0; i < tracks; ++i) {
    const std::int64_t origin = 1 + static_cast<std::int64_t>(random() % ids);
    // Ids far apart now and then, so that a database's ids are not always
    // close together.
    const std::vector<SqlValue> origin_ids = {origin, origin, origin, std::to_string(origin), nullptr, origin + 0.5,
                                              static_cast<double>(origin), origin << 40};
    db.run("INSERT OR IGNORE INTO Track (originDatabaseUuid, originTrackId, title, isAvailable) "
           "VALUES (?, ?, 'T', ?)",
           {pick(random, uuids), pick(random, origin_ids), pick(random, availability)});
  }
  const std::int64_t playlists = static_cast<std::int64_t>(random() % 12);
  for (std::int64_t i = 1; i <= playlists; ++i) {
    db.run("INSERT INTO Playlist (id, title, parentListId, isPersisted, nextListId) VALUES (?, ?, 0, ?, ?)",
           {i, random() % 5 == 0 ? SqlValue(nullptr) : SqlValue("P" + std::to_string(i)),
            std::int64_t(random() % 4 == 0 ? 0 : 1), i == playlists ? 0 : i + 1});
  }
  const std::int64_t entries = static_cast<std::int64_t>(random() % 150);
  for (std::int64_t i = 0; i < entries; ++i) {
    // Lists one past the last playlist name none, as do track ids past the
    // last origin; listId and trackId come now and then as text or real.
    const std::int64_t list = 1 + static_cast<std::int64_t>(random() % (playlists + 1));
    const std::int64_t track = 1 + static_cast<std::int64_t>(random() % (ids + 2));
    const std::vector<SqlValue> lists = {list, list, list, list, std::to_string(list), static_cast<double>(list)};
    const std::vector<SqlValue> track_ids = {track, track, track, track, std::to_string(track), nullptr, track + 0.5,
                                             static_cast<double>(track), track << 40};
    db.run("INSERT OR IGNORE INTO PlaylistEntity (listId, trackId, databaseUuid, nextEntityId, "
           "membershipReference) VALUES (?, ?, ?, 0, 0)",
           {pick(random, lists), pick(random, track_ids), pick(random, uuids)});
  }
  db.exec("COMMIT");
}

class PlaylistBrowserStatement : public ::testing::TestWithParam<EngineSchema> {};

TEST_P(PlaylistBrowserStatement, GivesTheRowsOfThePlainStatement) {
  std::size_t rows = 0;
  std::size_t counted = 0;
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(static_cast<std::uint64_t>(seed));
    EngineLibrary library(GetParam());
    fill_library(library, random);
    const std::vector<std::string> expected = reference_rows(library.db().handle());
    EXPECT_EQ(product_rows(library), expected);
    rows += expected.size();
    counted += static_cast<std::size_t>(std::count_if(expected.begin(), expected.end(), [](const std::string& row) {
      return !row.ends_with("|1:0|");
    }));
  }
  // The libraries must hold playlists with available entries, or nothing
  // was compared.
  EXPECT_GT(rows, 100u);
  EXPECT_GT(counted, 50u);
}

INSTANTIATE_TEST_SUITE_P(Schemas, PlaylistBrowserStatement,
                         ::testing::Values(EngineSchema::V3_0_2, EngineSchema::V3_0_1, EngineSchema::V2_21_2,
                                           EngineSchema::Minimal),
                         testing::schema_test_name);

}  // namespace
}  // namespace vaskel::library
