/*
 * Treats rows as singly linked lists, each member naming the next by id, and either judges or
 * orders them. Counting reads a whole table, splits it by the group column and tests each group by
 * itself. Ordering accepts broken lists too: it walks the chain when there is exactly one head and
 * appends whatever the walk missed, sorted by id. Both find heads the same way, as members that no
 * link names.
 */
#include "library/playlist_order.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>

#include "common/fill.hpp"

namespace vaskel::library {

namespace {

using IdSet = std::unordered_set<std::int64_t>;

IdSet ids_of(std::span<const ChainLink> members) {
  IdSet ids;
  ids.reserve(members.size());
  for (const ChainLink& member : members) ids.insert(member.id);
  return ids;
}

// The next of each id; of two members with one id, the later one's.
std::unordered_map<std::int64_t, std::int64_t> next_by_id(std::span<const ChainLink> members) {
  std::unordered_map<std::int64_t, std::int64_t> next_of;
  next_of.reserve(members.size());
  for (const ChainLink& member : members) next_of[member.id] = member.next;
  return next_of;
}

}  // namespace

std::uint64_t count_chain_issues(const Connection& connection, const ChainTable& chains) {
  // Table and column names cannot be bound as SQL parameters, so they are filled into the text.
  const std::string sql = fill_in("SELECT id, {}, {} FROM {} ORDER BY {}, id", chains.group_column,
                                  chains.next_column, chains.table, chains.group_column);
  auto statement = Statement::prepare(connection, sql);
  // Counted as one issue, so that a table that cannot be queried does not pass as 0.
  if (!statement) return 1;

  ChainGroups groups;
  std::uint64_t unfinished_read = 0;
  for (;;) {
    auto row = statement->step();
    if (!row) {
      unfinished_read = 1;
      break;
    }
    if (!*row) break;
    auto id = statement->integer(0);
    auto group = statement->integer(1);
    auto next = statement->integer(2);
    if (!id || !group || !next) continue;
    groups[*group].push_back({*id, *next});
  }
  // Rows read before a failed step are still judged: two broken groups and a failure give 3.
  return count_broken_chains(groups) + unfinished_read;
}

std::uint64_t count_broken_chains(const ChainGroups& groups) {
  std::uint64_t broken = 0;
  for (const auto& [group, members] : groups) {
    if (!is_intact_chain(members)) ++broken;
  }
  return broken;
}

// An empty span has no head and is not intact. Two members sharing an id fail too, at the latest
// in the final size comparison, since the visited set holds each id once.
bool is_intact_chain(std::span<const ChainLink> members) {
  const IdSet ids = ids_of(members);

  // Every link must name a member, and no member may be named twice.
  std::unordered_map<std::int64_t, int> incoming;
  incoming.reserve(members.size());
  for (const ChainLink& member : members) {
    if (member.next == kEndOfChain) continue;
    if (!ids.contains(member.next)) return false;
    if (++incoming[member.next] == 2) return false;
  }

  // Exactly one head: none is a cycle, two or more a split list.
  const ChainLink* head = nullptr;
  for (const ChainLink& member : members) {
    if (incoming.contains(member.id)) continue;
    if (head != nullptr) return false;
    head = &member;
  }
  if (head == nullptr) return false;

  // The walk must reach every member. The checks above already rule out a
  // cycle behind the head; the visited test keeps the walk bounded anyway.
  const auto next_of = next_by_id(members);
  IdSet visited;
  visited.reserve(members.size());
  for (std::int64_t current = head->id; current != kEndOfChain && visited.insert(current).second;) {
    // The lookup cannot throw: each link that is not the end was checked above to name a member.
    current = next_of.at(current);
  }
  return visited.size() == members.size();
}

std::vector<std::int64_t> chain_order(std::span<const ChainLink> members, LeftoverOrder leftovers) {
  const IdSet ids = ids_of(members);
  IdSet targets;
  targets.reserve(members.size());
  for (const ChainLink& member : members) {
    if (member.next != kEndOfChain) targets.insert(member.next);
  }

  const ChainLink* head = nullptr;
  int head_count = 0;
  // Heads are counted by row. With none or several, nothing is walked and all members go to the
  // sorted rest.
  for (const ChainLink& member : members) {
    if (targets.contains(member.id)) continue;
    if (head_count++ == 0) head = &member;
  }

  std::vector<std::int64_t> order;
  order.reserve(members.size());
  IdSet visited;
  visited.reserve(members.size());
  if (head_count == 1) {
    const auto next_of = next_by_id(members);
    std::int64_t current = head->id;
    // A link to an unknown id ends the walk before next_of.at would throw on it. With 4 linking to
    // 2, 2 to the end and 7 to itself, the only head is 4, the walk gives 4 and 2, and 7 follows
    // as a left-over.
    while (current != kEndOfChain && ids.contains(current) && visited.insert(current).second) {
      order.push_back(current);
      current = next_of.at(current);
    }
  }

  std::vector<std::int64_t> rest;
  for (const ChainLink& member : members) {
    if (!visited.contains(member.id)) rest.push_back(member.id);
  }
  if (leftovers == LeftoverOrder::Ascending) {
    std::sort(rest.begin(), rest.end());
  } else {
    std::sort(rest.begin(), rest.end(), std::greater<>());
  }
  order.insert(order.end(), rest.begin(), rest.end());
  return order;
}

std::vector<std::int64_t> order_entities_by_chain(std::span<const ChainLink> members) {
  return chain_order(members, LeftoverOrder::Ascending);
}

std::vector<std::int64_t> order_child_playlist_ids(std::span<const ChainLink> members) {
  return chain_order(members, LeftoverOrder::Descending);
}

}  // namespace vaskel::library
