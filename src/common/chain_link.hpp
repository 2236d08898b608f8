// One member of a stored linked list (playlists by nextListId, entries by
// nextEntityId), reduced to what the chain rules look at.
#pragma once

#include <cstdint>

namespace vaskel {

inline constexpr std::int64_t kEndOfChain = 0;  // "next" of the last member; never a row id

struct ChainLink {
  std::int64_t id = 0;
  std::int64_t next = kEndOfChain;
  bool operator==(const ChainLink&) const = default;
};

}  // namespace vaskel
