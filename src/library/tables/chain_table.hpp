// Where one kind of linked list of an Engine DJ library is stored: the
// table, the column that groups its members into lists and the column that
// links each member to the next.
#pragma once

#include <string_view>

namespace vaskel::library {

// Only the constants of the table files exist (kPlaylistChains,
// kEntryChains): the names go into SQL text verbatim, so they must never
// come from outside.
struct ChainTable {
  std::string_view table;
  std::string_view group_column;
  std::string_view next_column;
};

}  // namespace vaskel::library
