/*
 * Answers whether a pair of track id and database UUID belongs to an available track.
 * define_available_track reads the pairs from the connection, seals the set and hands it to SQLite
 * as the state of an SQL function. Adding and asking both reduce each value to a small Part
 * through part_of, so equality becomes a comparison of numbers. Sealing then moves closely spaced
 * integer ids into one bitmap per UUID and the other pairs into the hash table, which contains
 * consults in that order.
 */
#include "library/detail/available_tracks.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "library/tables/track_table.hpp"

namespace vaskel::library::detail {

namespace {

// A real of a whole value within the 64-bit integers is that integer to =.
std::optional<std::int64_t> whole_value(double value) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // NaN fails the first test and infinities fail the range. 2^63 itself is excluded because the
  // cast could not represent it: 3.0 gives 3, while 3.5 gives none.
  if (value != std::trunc(value) || value < -kLimit || value >= kLimit) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// Folds the high bits into the low ones, since slot_of keeps only low bits of the hash.
std::uint64_t mixed(std::uint64_t bits) {
  bits ^= bits >> 33;
  bits *= 0xFF51AFD7ED558CCDull;
  bits ^= bits >> 33;
  return bits;
}

ColumnValue value_of(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    case SQLITE_TEXT: {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
      // The text is fetched before its length, so that the length counts the bytes of the UTF-8
      // form just returned.
      return SqlTextBytes{std::string_view(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value)))};
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_value_blob(value));
      return SqlBlobBytes{std::span<const std::uint8_t>(bytes, bytes ? static_cast<std::size_t>(sqlite3_value_bytes(value)) : 0)};
    }
    default: return nullptr;
  }
}

void available_track(sqlite3_context* context, int, sqlite3_value** arguments) {
  auto& tracks = *static_cast<AvailableTracks*>(sqlite3_user_data(context));
  sqlite3_result_int(context, tracks.contains(value_of(arguments[0]), value_of(arguments[1])) ? 1 : 0);
}

}  // namespace

// The length must be a power of two, because probing wraps with size - 1 as a mask; grow keeps
// this by doubling.
AvailableTracks::AvailableTracks() : slots_(1024) {}

std::optional<AvailableTracks::Part> AvailableTracks::part_of(const ColumnValue& value, bool adding) {
  std::string_view bytes;
  char kind_letter = 0;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return Part{static_cast<std::uint64_t>(*integer), kNumber};
  if (const auto* real = std::get_if<double>(&value)) {
    if (const auto whole = whole_value(*real)) return Part{static_cast<std::uint64_t>(*whole), kNumber};
    // 0.0 and -0.0 are equal but differ in bits; both have already become the integer 0 above, so
    // comparing bits is enough for the reals left here.
    std::uint64_t bits = 0;
    std::memcpy(&bits, real, sizeof bits);
    return Part{bits, kReal};
  }
  if (const auto* text = std::get_if<SqlTextBytes>(&value)) {
    bytes = text->bytes;
    kind_letter = 't';
  } else if (const auto* blob = std::get_if<SqlBlobBytes>(&value)) {
    bytes = std::string_view(reinterpret_cast<const char*>(blob->bytes.data()), blob->bytes.size());
    kind_letter = 'b';
  } else {
    return std::nullopt;  // NULL
  }
  const Kind kind = kind_letter == 't' ? kText : kBlob;
  const bool same_as_last = last_key_.size() == bytes.size() + 1 && last_key_[0] == kind_letter &&
                            std::memcmp(last_key_.data() + 1, bytes.data(), bytes.size()) == 0;
  // A remembered miss also counts as an answer while looking up, so an unknown UUID repeated over
  // many entries is searched for once. When adding, a miss must go on to receive a number.
  if (!same_as_last || (!last_number_ && adding)) {
    last_key_.assign(1, kind_letter);
    last_key_.append(bytes);
    const auto known = numbers_.find(last_key_);
    if (known != numbers_.end()) {
      last_number_ = known->second;
    } else if (adding) {
      // Numbers run from 0 without gaps, texts and blobs together, which lets seal use them as
      // indexes.
      last_number_ = numbers_.size();
      numbers_.emplace(last_key_, *last_number_);
    } else {
      last_number_.reset();
    }
  }
  if (!last_number_) return std::nullopt;
  return Part{*last_number_, kind};
}

std::size_t AvailableTracks::slot_of(const Part& track_id, const Part& database_uuid) const {
  // The kind enters the hash so that the integer 5 and the text numbered 5 tend to start at
  // different slots.
  const std::uint64_t hash = mixed(track_id.bits ^ (std::uint64_t{track_id.kind} << 56)) ^
                             (mixed(database_uuid.bits + database_uuid.kind) * 0x9E3779B97F4A7C15ull);
  return static_cast<std::size_t>(hash) & (slots_.size() - 1);
}

void AvailableTracks::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.track_id.kind == kEmpty) continue;
    // The old slots hold distinct identities, so looking for an empty slot is enough and no
    // comparison is needed.
    std::size_t at = slot_of(slot.track_id, slot.database_uuid);
    while (slots_[at].track_id.kind != kEmpty) at = (at + 1) & (slots_.size() - 1);
    slots_[at] = slot;
  }
}

void AvailableTracks::add(const ColumnValue& track_id, const ColumnValue& database_uuid) {
  const auto id = part_of(track_id, true);
  const auto uuid = part_of(database_uuid, true);
  // A pair with a NULL in it can equal nothing, so it is dropped here.
  if (id && uuid) added_.push_back({*id, *uuid});
}

void AvailableTracks::insert(const Slot& identity) {
  std::size_t at = slot_of(identity.track_id, identity.database_uuid);
  for (; slots_[at].track_id.kind != kEmpty; at = (at + 1) & (slots_.size() - 1)) {
    if (slots_[at].track_id == identity.track_id && slots_[at].database_uuid == identity.database_uuid) return;
  }
  slots_[at] = identity;
  // Keeps the table at most half full, so every probe loop is sure to meet an empty slot and end.
  // With 1024 slots, the 513th identity gives 1026 > 1024 and doubles the table.
  if (2 * ++count_ > slots_.size()) grow();
}

bool AvailableTracks::DenseIds::holds(std::int64_t id) const {
  if (id < first) return false;
  // Unsigned subtraction gives the right distance even where a signed one would overflow. With
  // first = 1, id 70 has offset 69: bit 5 of word 1.
  const auto offset = static_cast<std::uint64_t>(id) - static_cast<std::uint64_t>(first);
  return offset / 64 < bits.size() && (bits[offset / 64] >> (offset % 64) & 1) != 0;
}

// Goes over the added pairs twice: first to measure the range and number of integer ids per UUID,
// then, once the bitmaps are chosen, to place each pair. It must run before contains, which
// indexes dense_ by the UUID's number.
void AvailableTracks::seal() {
  struct Span {
    std::int64_t low = INT64_MAX;
    std::int64_t high = INT64_MIN;
    std::size_t count = 0;
  };
  std::vector<Span> spans(numbers_.size());
  const auto numbered = [](const Slot& slot) {
    return slot.track_id.kind == kNumber && (slot.database_uuid.kind == kText || slot.database_uuid.kind == kBlob);
  };
  for (const Slot& slot : added_) {
    if (!numbered(slot)) continue;
    Span& span = spans[slot.database_uuid.bits];
    const auto id = static_cast<std::int64_t>(slot.track_id.bits);
    span.low = std::min(span.low, id);
    span.high = std::max(span.high, id);
    ++span.count;
  }
  // A bitmap of at most 64 bits per id it holds: no more memory than the
  // hash table's slots.
  dense_.resize(spans.size());
  for (std::size_t number = 0; number < spans.size(); ++number) {
    const Span& span = spans[number];
    if (span.count == 0) continue;
    const auto width = static_cast<std::uint64_t>(span.high) - static_cast<std::uint64_t>(span.low);
    // Ids 1 to 1000 all present give 999 / 64 = 15, not above 1000, so they get 16 words. Ids 1
    // and 1000 alone give 15 > 2 and go to the hash table.
    if (width / 64 > span.count) continue;
    dense_[number] = DenseIds{span.low, std::vector<std::uint64_t>(width / 64 + 1)};
  }
  for (const Slot& slot : added_) {
    auto* dense = numbered(slot) ? &dense_[slot.database_uuid.bits] : nullptr;
    if (dense == nullptr || !*dense) {
      insert(slot);
      continue;
    }
    const std::uint64_t offset = slot.track_id.bits - static_cast<std::uint64_t>((*dense)->first);
    (*dense)->bits[offset / 64] |= std::uint64_t{1} << (offset % 64);
  }
  // Assigning {} would only empty the list and keep its buffer for the
  // whole browse: swapping with an empty one frees it.
  std::vector<Slot>().swap(added_);
}

bool AvailableTracks::contains(const ColumnValue& track_id, const ColumnValue& database_uuid) {
  const auto id = part_of(track_id, false);
  if (!id) return false;
  const auto uuid = part_of(database_uuid, false);
  if (!uuid) return false;
  // The bitmap's answer is final, a miss included, because seal put every integer id of that UUID
  // there. The index is in range because lookups never hand out new numbers.
  if (id->kind == kNumber && (uuid->kind == kText || uuid->kind == kBlob) && dense_[uuid->bits]) {
    return dense_[uuid->bits]->holds(static_cast<std::int64_t>(id->bits));
  }
  for (std::size_t at = slot_of(*id, *uuid); slots_[at].track_id.kind != kEmpty; at = (at + 1) & (slots_.size() - 1)) {
    if (slots_[at].track_id == *id && slots_[at].database_uuid == *uuid) return true;
  }
  return false;
}

// The set is a snapshot: changes to the table after this loop do not reach the function. Until the
// function is defined the unique_ptr owns the set, so an early return frees it.
Result<void> define_available_track(const Connection& connection) {
  auto tracks = std::make_unique<AvailableTracks>();
  auto statement = Statement::prepare(connection, kAvailableTracksSql);
  if (!statement) return std::move(statement).error();
  for (;;) {
    auto row = statement->step();
    if (!row) return std::move(row).error();
    if (!*row) break;
    tracks->add(statement->value(0), statement->value(1));
  }
  tracks->seal();
  const auto destroy = [](void* owned) { delete static_cast<AvailableTracks*>(owned); };
  // SQLite owns the tracks from the call on, and drops them itself when it
  // fails.
  if (sqlite3_create_function_v2(connection.handle(), "available_track", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                 tracks.release(), available_track, nullptr, nullptr, destroy) != SQLITE_OK) {
    return fail(connection.last_error());
  }
  return {};
}

}  // namespace vaskel::library::detail
