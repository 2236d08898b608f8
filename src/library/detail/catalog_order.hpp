// The catalog statement's order (ORDER BY Track.artist, Track.title,
// Track.path, Track.originTrackId) applied by the loader: the rows are read
// in the table's own order, which takes each page from the file once,
// where the statement's order visits the table at random through the
// artist index and sorts every artist's tracks again. Values compare as
// SQLite's ORDER BY compares them: NULL first, then numbers by value, then
// texts by the column's collation, then blobs by their bytes; rows equal in
// all four stay in the table's order, as SQLite's scan of the artist index
// leaves them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/connection.hpp"

namespace vaskel::library::detail {

// SQLite's built-in collations; a column declared with any other fails the
// catalog statement's compilation before this is asked.
enum class Collation { Binary, NoCase, RTrim };

// A value as ORDER BY sees it; the bytes of a text or blob are viewed.
struct OrderValue {
  StorageClass kind = StorageClass::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view bytes;
};

inline constexpr std::size_t kOrderColumns = 4;
using OrderKey = std::array<OrderValue, kOrderColumns>;
using OrderCollations = std::array<Collation, kOrderColumns>;

// The declared collations of Track.artist, title, path and originTrackId.
OrderCollations catalog_order_collations(const Connection& connection);

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compare_texts(std::string_view a, std::string_view b, Collation collation);
int compare_order_values(const OrderValue& a, const OrderValue& b, Collation collation);
bool sorts_before(const OrderKey& a, const OrderKey& b, const OrderCollations& collations);

// A key that owns its bytes, for a record kept past its chunk.
class OwnedOrderKey {
 public:
  explicit OwnedOrderKey(const OrderKey& key);
  OrderKey view() const;

 private:
  OrderKey values_;
  std::array<std::string, kOrderColumns> bytes_;
};

}  // namespace vaskel::library::detail
