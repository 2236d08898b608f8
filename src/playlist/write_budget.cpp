#include "playlist/write_budget.hpp"

#include <sqlite3.h>

namespace vaskel::playlist {

namespace {

// Virtual-machine steps between two looks at the clock: a few microseconds
// of work, so the look costs nothing beside it.
constexpr int kStepsBetweenChecks = 1000;

}  // namespace

WriteBudget::WriteBudget(const library::Connection& connection, std::chrono::milliseconds budget)
    : connection_(connection), deadline_(std::chrono::steady_clock::now() + budget) {
  sqlite3_progress_handler(connection_.handle(), kStepsBetweenChecks, &WriteBudget::on_progress, this);
}

WriteBudget::~WriteBudget() { sqlite3_progress_handler(connection_.handle(), 0, nullptr, nullptr); }

int WriteBudget::on_progress(void* budget) {
  auto& self = *static_cast<WriteBudget*>(budget);
  if (std::chrono::steady_clock::now() >= self.deadline_) self.ran_out_ = true;
  return self.ran_out_ ? 1 : 0;
}

}  // namespace vaskel::playlist
