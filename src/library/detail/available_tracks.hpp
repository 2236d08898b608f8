// The identities of a library's available tracks, (originTrackId,
// originDatabaseUuid) of every Track row with isAvailable = 1, in a flat
// hash table, asked for by the playlist browser's statement once per entry
// through the SQL function available_track(trackId, databaseUuid).
//
// SQLite has no hash join: asking Track, or a set that SQLite builds of
// these pairs, for each of a few hundred thousand entries is a B-tree
// search per entry, most of the sidebar's time on a large library. Here
// the track ids of each database, which Engine DJ numbers from 1 on, are
// mostly a bit each in a small bitmap, and the rest are in a hash table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/result.hpp"
#include "library/connection.hpp"

namespace vaskel::library::detail {

// Two values are the same identity part exactly when SQLite's = finds
// them equal between two columns of one affinity, as the pairs of columns
// compared here are in every Engine DJ schema (INTEGER and TEXT, or none):
// no conversion then, NULL equals nothing, an integer equals a real of the
// same value, texts (binary collation) and blobs compare byte for byte, and
// values of different storage classes differ.
class AvailableTracks {
 public:
  AvailableTracks();
  // Every identity is added first, then the set is sealed, then asked.
  void add(const ColumnValue& track_id, const ColumnValue& database_uuid);
  void seal();
  // Not const: the last text looked up is remembered, since the entries
  // of one playlist mostly name tracks of one database.
  bool contains(const ColumnValue& track_id, const ColumnValue& database_uuid);

 private:
  enum Kind : std::uint8_t { kEmpty, kNumber, kReal, kText, kBlob };
  struct Part {
    std::uint64_t bits = 0;  // the integer, the real's bits, or the number of the text or blob
    Kind kind = kEmpty;
    bool operator==(const Part&) const = default;
  };
  struct Slot {
    Part track_id;
    Part database_uuid;
  };
  // The integer track ids of one text or blob database UUID, from `first`
  // on, when they lie close enough together; the identities of that UUID
  // are then all here and not in the hash table.
  struct DenseIds {
    std::int64_t first = 0;
    std::vector<std::uint64_t> bits;
    bool holds(std::int64_t id) const;
  };

  // None for NULL, and for a text or blob never added when `adding` is off.
  std::optional<Part> part_of(const ColumnValue& value, bool adding);
  std::size_t slot_of(const Part& track_id, const Part& database_uuid) const;
  void insert(const Slot& identity);
  void grow();

  // Texts and blobs numbered, each under its kind's letter and its bytes.
  std::unordered_map<std::string, std::uint64_t> numbers_;
  std::string last_key_;                     // the last text or blob asked for, as in numbers_
  std::optional<std::uint64_t> last_number_;  // and its number, or none
  std::vector<Slot> added_;                  // until sealed
  // Of the identities that no bitmap holds: a power of two long, empty
  // slots with kEmpty parts.
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  std::vector<std::optional<DenseIds>> dense_;  // by the UUID's number, once sealed
};

// The available tracks of the connection's Track table, as the SQL
// function available_track of this connection, which owns them from then
// on; it may be used only by the statements of the connection itself (not
// by a trigger or view of the database). SQLite's message when the table
// cannot be read or the function defined.
Result<void> define_available_track(const Connection& connection);

}  // namespace vaskel::library::detail
