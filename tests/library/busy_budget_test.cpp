// One command's wait for a database that another program holds: every
// connection of the command draws on one budget, so a library that stays
// held costs one wait in all. The lock is real (another connection's
// exclusive transaction); only the waiting is counted instead of slept.
#include "library/busy_budget.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "library/read_only.hpp"
#include "library/single_row.hpp"
#include "support/engine_library.hpp"

namespace vaskel::library {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using testing::EngineLibrary;
using testing::EngineSchema;

// A budget whose waits return at once and are written down.
struct CountedBudget {
  std::vector<nanoseconds> waits;
  BusyBudget budget;
  explicit CountedBudget(std::chrono::milliseconds total)
      : budget(total, [this](nanoseconds time) {
          waits.push_back(time);
          return time;
        }) {}
};

TEST(BusyBudget, ConnectionsOfOneCommandShareOneWait) {
  EngineLibrary library(EngineSchema::Minimal);
  library.db().exec("BEGIN EXCLUSIVE");
  CountedBudget counted(300ms);
  auto first = open_read_only(library.main_database(), counted.budget);
  auto second = open_read_only(library.main_database(), counted.budget);
  ASSERT_TRUE(first.ok() && second.ok());

  const auto waited = query_integer(*first, "SELECT COUNT(*) FROM Track");
  ASSERT_FALSE(waited.ok());
  EXPECT_EQ(waited.error().message, "database is locked");
  EXPECT_EQ(counted.budget.spent(), 300ms);
  const std::size_t waits = counted.waits.size();
  EXPECT_GT(waits, 1u);

  // The second connection finds the budget spent and fails at once.
  const auto refused = query_integer(*second, "SELECT COUNT(*) FROM Track");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "database is locked");
  EXPECT_EQ(counted.waits.size(), waits);
  // Each open's look at the schema met the lock too.
  EXPECT_EQ(counted.budget.exhaustions(), 4u);

  // Another command has its own budget; and a released database is read.
  CountedBudget next(300ms);
  auto third = open_read_only(library.main_database(), next.budget);
  ASSERT_TRUE(third.ok());
  EXPECT_FALSE(query_integer(*third, "SELECT COUNT(*) FROM Track").ok());
  EXPECT_EQ(next.budget.spent(), 300ms);
  library.db().exec("ROLLBACK");
  EXPECT_EQ(query_integer(*second, "SELECT COUNT(*) FROM Track").value(), 0);
}

}  // namespace
}  // namespace vaskel::library
