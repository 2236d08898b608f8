/*
 * Reads (id, next) pairs through one shared row loop and judges them apart from the database. The
 * readers return links as found, even broken ones; a caller learns whether they form a chain only
 * from is_valid_chain, which takes links from either reader.
 */
#include "playlist/entry_chain.hpp"

#include "library/playlist_order.hpp"
#include "library/tables/playlist_entity_table.hpp"
#include "library/tables/playlist_table.hpp"

namespace vaskel::playlist {

namespace {

// Every (id, next) row `statement` gives.
Result<std::vector<ChainLink>> read_links(library::Statement& statement) {
  std::vector<ChainLink> links;
  for (;;) {
    auto row = statement.step();
    if (!row) return std::move(row).error();
    // A step without a row is the normal end, so an empty result gives an empty list, not an
    // error.
    if (!*row) return links;
    // One unreadable column fails the whole read: a shortened list could be mistaken for a broken
    // chain, or for a complete one.
    auto id = statement.integer(0);
    if (!id) return std::move(id).error();
    auto next = statement.integer(1);
    if (!next) return std::move(next).error();
    links.push_back({*id, *next});
  }
}

}  // namespace

Result<std::vector<ChainLink>> read_entity_links(const library::Connection& connection, std::int64_t list_id) {
  auto statement = library::Statement::prepare(connection, library::kEntityLinksSql);
  if (!statement) return std::move(statement).error();
  if (auto bound = statement->bind(1, list_id); !bound) return std::move(bound).error();
  return read_links(*statement);
}

Result<std::vector<ChainLink>> read_root_playlist_links(const library::Connection& connection) {
  auto statement = library::Statement::prepare(connection, library::kRootLinksSql);
  if (!statement) return std::move(statement).error();
  return read_links(*statement);
}

bool is_valid_chain(std::span<const ChainLink> links) {
  // A new playlist without entries is complete; the inspection's rule only
  // ever sees lists that have members.
  return links.empty() || library::is_intact_chain(links);
}

}  // namespace vaskel::playlist
