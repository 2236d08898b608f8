/*
 * Decides how two catalog rows order without asking SQLite to sort them. catalog_order_collations
 * reads how each ordering column compares its texts, and sorts_before then walks two keys column
 * by column, ranking storage classes first and values within a class second. Keys only view their
 * bytes, so OwnedOrderKey holds copies for a key that must outlive them.
 */
#include "library/detail/catalog_order.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "library/tables/track_table.hpp"

namespace vaskel::library::detail {

namespace {

static_assert(kCatalogOrderColumns.size() == kOrderColumns);

// NULL, numbers, texts, blobs.
int class_rank(StorageClass kind) {
  switch (kind) {
    case StorageClass::Null: return 0;
    case StorageClass::Integer:
    case StorageClass::Real: return 1;
    case StorageClass::Text: return 2;
    case StorageClass::Blob: return 3;
  }
  return 0;
}

// Compares rather than subtracts, since a difference of sizes or 64-bit integers could wrap or not
// fit an int.
template <class T>
int three_way(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Every 64-bit integer is exact as a long double, so the comparison with
// a real is exact, as SQLite's own is.
int compare_numbers(const OrderValue& a, const OrderValue& b) {
  // Two integers never pass through floating point, so 9007199254740992 and 9007199254740993, one
  // value as doubles, stay apart.
  if (a.kind == StorageClass::Integer && b.kind == StorageClass::Integer) return three_way(a.integer, b.integer);
  const auto number = [](const OrderValue& value) {
    return value.kind == StorageClass::Integer ? static_cast<long double>(value.integer)
                                               : static_cast<long double>(value.real);
  };
  return three_way(number(a), number(b));
}

int compare_bytes(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, which memcmp must not be given. Texts equal over the
  // common length order by size: "ab" before "abc".
  if (common > 0) {
    if (const int order = std::memcmp(a.data(), b.data(), common); order != 0) return order;
  }
  return three_way(a.size(), b.size());
}

unsigned char ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// As SQLite's NOCASE: ASCII letters folded, the comparison of the common
// length ending at a NUL byte of the first text.
int compare_nocase(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    // "Abc" against "abD" goes on past two folded matches and returns 'c' - 'd', -1. When both
    // texts have a NUL here the difference is 0, so the loop ends and the sizes decide, whatever
    // bytes follow.
    if (x == 0 || ascii_lower(x) != ascii_lower(y)) {
      const int order = ascii_lower(x) - ascii_lower(y);
      if (order != 0) return order;
      break;
    }
  }
  return three_way(a.size(), b.size());
}

std::string_view without_trailing_spaces(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  // Only spaces count, not tabs. "ab  " has its last other byte at 1 and keeps 2 bytes; a text of
  // spaces alone becomes empty.
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

int compare_texts(std::string_view a, std::string_view b, Collation collation) {
  switch (collation) {
    case Collation::Binary: return compare_bytes(a, b);
    case Collation::NoCase: return compare_nocase(a, b);
    case Collation::RTrim: return compare_bytes(without_trailing_spaces(a), without_trailing_spaces(b));
  }
  return compare_bytes(a, b);
}

namespace {

Collation collation_named(const char* name) {
  if (name != nullptr && sqlite3_stricmp(name, "NOCASE") == 0) return Collation::NoCase;
  if (name != nullptr && sqlite3_stricmp(name, "RTRIM") == 0) return Collation::RTrim;
  return Collation::Binary;
}

}  // namespace

OrderCollations catalog_order_collations(const Connection& connection) {
  OrderCollations collations{};
  for (std::size_t column = 0; column < kOrderColumns; ++column) {
    const char* collation = nullptr;
    // A failure leaves the default, which the statement's compilation
    // makes the only case: the columns exist.
    sqlite3_table_column_metadata(connection.handle(), "main", kTrackTable, kCatalogOrderColumns[column], nullptr,
                                  &collation, nullptr, nullptr, nullptr);
    // Turned into an enum at once, as SQLite's pointer need not survive the next call to it.
    collations[column] = collation_named(collation);
  }
  return collations;
}

int compare_order_values(const OrderValue& a, const OrderValue& b, Collation collation) {
  const int a_rank = class_rank(a.kind);
  // Past this line both values share a rank, so the one switch serves both. Integer 5 against text
  // "1" ends here, 1 against 2.
  if (const int order = three_way(a_rank, class_rank(b.kind)); order != 0) return order;
  switch (a_rank) {
    case 1: return compare_numbers(a, b);
    case 2: return compare_texts(a.bytes, b.bytes, collation);
    case 3: return compare_bytes(a.bytes, b.bytes);
    default: return 0;
  }
}

bool sorts_before(const OrderKey& a, const OrderKey& b, const OrderCollations& collations) {
  for (std::size_t column = 0; column < kOrderColumns; ++column) {
    if (const int order = compare_order_values(a[column], b[column], collations[column]); order != 0) {
      return order < 0;
    }
  }
  // Equal keys sort before each other in neither direction, as sorting algorithms require.
  return false;
}

OwnedOrderKey::OwnedOrderKey(const OrderKey& key) : values_(key) {
  for (std::size_t column = 0; column < kOrderColumns; ++column) bytes_[column] = std::string(key[column].bytes);
}

// The views are set anew at each call rather than stored, because copying or moving the object can
// move its strings' bytes. The key returned is valid only while this object lives unchanged.
OrderKey OwnedOrderKey::view() const {
  OrderKey key = values_;
  for (std::size_t column = 0; column < kOrderColumns; ++column) key[column].bytes = bytes_[column];
  return key;
}

}  // namespace vaskel::library::detail
