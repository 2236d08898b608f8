// The account of a write before its commit, on the real schema: what the
// write says it changed against what SQLite counted and what reads back.
#include "playlist/write_account.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "library/single_row.hpp"
#include "playlist/editing_connection.hpp"
#include "playlist/protected_transaction.hpp"
#include "playlist/root_chain_append.hpp"
#include "support/engine_library.hpp"
#include "support/kept_track.hpp"

namespace vaskel::playlist {
namespace {

using testing::EngineLibrary;
using testing::EngineSchema;

// The loop in the test binds list, track and database uuid to ?1, ?2 and ?3 in this order.
constexpr std::string_view kInsertEntitySql =
    "INSERT INTO PlaylistEntity (listId, trackId, databaseUuid, nextEntityId, membershipReference) "
    "VALUES (?1, ?2, ?3, 0, 0)";

// Sets only the database uuid and the origin track id, the two values the insert binds for an
// entry; the rest of the track keeps its defaults.
PlannedEntry planned(std::string uuid, std::int64_t origin_track_id) {
  library::CatalogTrack track;
  track.database_uuid = uuid;
  track.origin_track_id = origin_track_id;
  return {testing::kept_track(track), {}};
}

// A top-level playlist "Friday" and two entries written inside a
// transaction, as the writer writes them; `change` then alters what the
// account is told, and the account judges it.
TEST(WriteAccount, HoldsExactlyWhenEveryRowChangedIsTheWritersAndReadsBackAsWritten) {
  const std::string unaccounted(kUnaccountedChangeMessage);
  const struct {
    const char* name;
    // Runs after both entries are inserted and before the check, so altering the claim or the plan
    // here changes what the account is told and leaves the rows as they are.
    std::function<void(WrittenRows&, std::vector<PlannedEntry>&, const library::Connection&)> change;
    std::string message;  // empty: the account holds
  } cases[] = {
      {"as written", [](WrittenRows&, std::vector<PlannedEntry>&, const library::Connection&) {}, ""},
      {"a row changed beyond the writer's",
       [](WrittenRows&, std::vector<PlannedEntry>&, const library::Connection& c) {
         // The update runs inside the transaction but is not added to rows_changed, so SQLite's
         // count passes the claim. A failed ASSERT leaves only this lambda; the test still goes on
         // to the check.
         ASSERT_TRUE(library::execute(c, "UPDATE Track SET title = 'changed' WHERE id = 1").ok());
       },
       unaccounted},
      {"a row more claimed than SQLite counted", [](WrittenRows& w, std::vector<PlannedEntry>&,
                                              const library::Connection&) { ++w.rows_changed; },
       unaccounted},
      {"another title than typed",
       [](WrittenRows& w, std::vector<PlannedEntry>&, const library::Connection&) { w.title = "friday"; },
       unaccounted},
      {"the planned tracks in another order",
       [](WrittenRows&, std::vector<PlannedEntry>& p, const library::Connection&) { std::swap(p[0], p[1]); },
       unaccounted},
      {"an entry more than planned",
       [](WrittenRows&, std::vector<PlannedEntry>& p, const library::Connection&) { p.pop_back(); }, unaccounted},
      {"an entry of another database",
       [](WrittenRows&, std::vector<PlannedEntry>& p, const library::Connection&) {
         // Keeps the origin track id, so the uuid alone tells this plan from the rows written.
         p[1] = planned("another", p[1].track.origin_track_id);
       },
       unaccounted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a library of its own, so no case meets rows another has changed.
    EngineLibrary library(EngineSchema::V3_0_2);
    library.add_playlist("Warm Up");
    const auto one = library.origin_of(library.add_track({.title = "One", .path = "../Music/one.mp3"}));
    const auto two = library.origin_of(library.add_track({.title = "Two", .path = "../Music/two.mp3"}));
    library.close();
    std::vector<PlannedEntry> plan = {planned(one.first, one.second), planned(two.first, two.second)};

    auto connection = open_database_for_editing(library::OpenedAs(library.main_database()));
    ASSERT_TRUE(connection.ok()) << connection.error().message;
    auto transaction = ProtectedTransaction::begin_immediate(*connection);
    ASSERT_TRUE(transaction.ok()) << transaction.error().message;
    // Taken inside the transaction and before the first insert, so that the append and both
    // entries fall between this point and the check. Built after the append, it would miss the
    // rows the append changed, while the claim below still counts them.
    const WriteAccount account(*connection);
    const auto appended = append_playlist_to_root_chain(*connection, "Friday", "2025-03-07 21:05:09");
    ASSERT_TRUE(appended.ok()) << appended.error().message;
    auto insert = library::Statement::prepare(*connection, kInsertEntitySql);
    ASSERT_TRUE(insert.ok()) << insert.error().message;
    for (const PlannedEntry& entry : plan) {
      const std::array<library::SqlParameter, 3> values = {appended->id, entry.track.origin_track_id,
                                                            std::string(entry.track.database_uuid)};
      ASSERT_TRUE(library::execute_with_parameters(*insert, values).ok());
    }

    // The 2 stands for the two entry inserts, on top of what the append reports: if that is n, the
    // claim is n + 2, and the case claiming a row more makes it n + 3.
    WrittenRows written{appended->id, "Friday", appended->rows_changed + 2, {}};
    c.change(written, plan, *connection);
    // Copied only after the change has run, so that an altered plan reaches the claim: after
    // pop_back it names one entry against two rows written.
    written.entries = plan;
    const Result<void> held = account.check(*connection, written);
    // A check that holds becomes the empty string, so one comparison serves both outcomes.
    EXPECT_EQ(held.ok() ? std::string() : held.error().message, c.message);
  }
}

}  // namespace
}  // namespace vaskel::playlist
