/*
 * Keeps one process-wide table of numbered marks, grouped by file identity and guarded by a single
 * mutex. Another thread's mark of any kind refuses a write, while a copy or restore is refused
 * only by another thread's write, so copies may overlap. A granted claim is an object holding its
 * mark's number, and destroying it takes the mark out again. The two checks at the end consult the
 * same table without adding to it.
 */
#include "library/write_in_progress.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "library/locations.hpp"

namespace vaskel::library {

namespace {

struct Mark {
  std::thread::id thread;
  DatabaseInUse::Use use;
  bool write() const { return use == DatabaseInUse::Use::Write; }
};

std::string_view refusal_of(DatabaseInUse::Use use) {
  switch (use) {
    case DatabaseInUse::Use::Write: return kBeingWrittenMessage;
    case DatabaseInUse::Use::Copy: return kBeingCopiedMessage;
    case DatabaseInUse::Use::Restore: return kBeingRestoredMessage;
  }
  return kBeingWrittenMessage;
}

struct Marks {
  std::mutex mutex;
  std::uint64_t last = 0;  // the number of the latest mark
  // One database can carry several marks at once, such as a write and a copy on the same thread;
  // an entry goes when its last mark does.
  std::map<FileIdentity, std::map<std::uint64_t, Mark>> on;
};

Marks& marks() {
  static Marks all;
  return all;
}

// Whether another thread writes `database`; the caller holds the mutex.
bool written_elsewhere(const Marks& all, const FileIdentity& database) {
  const auto found = all.on.find(database);
  if (found == all.on.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(), [](const auto& numbered) {
    return numbered.second.write() && numbered.second.thread != std::this_thread::get_id();
  });
}

}  // namespace

Result<DatabaseInUse> DatabaseInUse::write(const FileIdentity& database) {
  Marks& all = marks();
  const std::lock_guard lock(all.mutex);
  // This may add an empty entry, but a refusal needs a mark already in it, so refusing leaves no
  // empty entry behind.
  auto& marks_on = all.on[database];
  for (const auto& [number, mark] : marks_on) {
    // The thread's own marks never block it: if thread A is copying, A may still write, while B
    // gets the copying message.
    if (mark.thread == std::this_thread::get_id()) continue;
    return fail(std::string(refusal_of(mark.use)));
  }
  marks_on.emplace(++all.last, Mark{std::this_thread::get_id(), Use::Write});
  // Read while the lock is held, since another thread's next mark would move the counter on.
  return DatabaseInUse(database, all.last);
}

Result<DatabaseInUse> DatabaseInUse::copy(const std::filesystem::path& database_folder) {
  return beside_writes(database_folder, Use::Copy);
}

Result<DatabaseInUse> DatabaseInUse::restore(const std::filesystem::path& database_folder) {
  return beside_writes(database_folder, Use::Restore);
}

Result<DatabaseInUse> DatabaseInUse::beside_writes(const std::filesystem::path& database_folder, Use use) {
  const auto main_database = find_main_db(database_folder);
  const std::optional<FileIdentity> database = main_database ? identify_file(*main_database) : std::nullopt;
  // An object without a database holds no mark, and its destructor does nothing.
  if (!database) return DatabaseInUse(std::nullopt, 0);
  Marks& all = marks();
  const std::lock_guard lock(all.mutex);
  if (written_elsewhere(all, *database)) return fail(std::string(kBeingWrittenMessage));
  all.on[*database].emplace(++all.last, Mark{std::this_thread::get_id(), use});
  return DatabaseInUse(database, all.last);
}

DatabaseInUse::~DatabaseInUse() {
  if (!database_) return;
  Marks& all = marks();
  const std::lock_guard lock(all.mutex);
  // Found without a check: this object's own mark has kept the entry in the map.
  const auto found = all.on.find(*database_);
  found->second.erase(mark_);
  if (found->second.empty()) all.on.erase(found);
}

// Moving from an optional leaves it engaged, so the source is emptied explicitly; otherwise both
// destructors would erase the same mark.
DatabaseInUse::DatabaseInUse(DatabaseInUse&& other) noexcept
    : database_(std::exchange(other.database_, std::nullopt)), mark_(other.mark_) {}

// A file that cannot be identified passes. The answer holds only for the moment of the call, as
// the lock is released on return.
Result<void> check_not_being_written(const std::filesystem::path& file) {
  const std::optional<FileIdentity> identity = identify_file(file);
  if (!identity) return {};
  Marks& all = marks();
  const std::lock_guard lock(all.mutex);
  if (written_elsewhere(all, *identity)) return fail(std::string(kBeingWrittenMessage));
  return {};
}

bool while_not_written(const FileIdentity& database, const std::function<void()>& look) {
  Marks& all = marks();
  const std::lock_guard lock(all.mutex);
  if (written_elsewhere(all, database)) return false;
  // Runs with the mutex held, which is what keeps new writes out; the mutex is not recursive, so
  // creating or destroying a mark in here would deadlock.
  look();
  return true;
}

}  // namespace vaskel::library
