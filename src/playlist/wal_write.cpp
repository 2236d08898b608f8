#include "playlist/wal_write.hpp"

#include <sys/statvfs.h>

#include <system_error>

#include "common/fill.hpp"
#include "library/connection.hpp"
#include "library/wal_index_use.hpp"

namespace vaskel::playlist {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kEntryBytes = 256;
constexpr std::uint64_t kFixedPages = 32;
constexpr std::uint64_t kFrameHeader = 24;
constexpr std::uint64_t kLogHeader = 32;
constexpr std::uint64_t kIndexFileBytes = 32 * 1024;

fs::path side_file(const fs::path& database, std::string_view suffix) {
  return fs::path(database.native() + std::string(suffix));
}

bool is_there(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found || error;
}

}  // namespace

std::uint64_t wal_write_room(std::uint32_t page_size, std::size_t entries) {
  const std::uint64_t usable = page_size * 2 / 3;
  const std::uint64_t entry_pages = (entries * kEntryBytes + usable - 1) / usable;
  const std::uint64_t log = kLogHeader + (entry_pages + kFixedPages) * (page_size + kFrameHeader);
  return 2 * log + kIndexFileBytes;
}

Result<void> check_room_for_wal_write(const fs::path& database, std::uint32_t page_size, std::size_t entries) {
  struct statvfs drive {};
  if (::statvfs(database.parent_path().c_str(), &drive) != 0) return {};
  const std::uint64_t free = static_cast<std::uint64_t>(drive.f_bavail) * drive.f_frsize;
  const std::uint64_t needed = wal_write_room(page_size, entries);
  if (free >= needed) return {};
  return fail(fill_in(kNoRoomMessage, free / 1024, (needed + 1023) / 1024));
}

Result<void> merge_wal(const library::Connection& editing) {
  auto statement = library::Statement::prepare(editing, "PRAGMA wal_checkpoint(TRUNCATE)");
  if (!statement) return fail(fill_in(kUnmergedMessage, statement.error().message));
  auto row = statement->step();
  if (!row) return fail(fill_in(kUnmergedMessage, row.error().message));
  if (!*row) return fail(fill_in(kUnmergedMessage, "Query returned no rows"));
  // busy, frames in the log, frames merged (-1 when there is no log to
  // merge). A reader that holds part of the log leaves frames unmerged. A
  // writer that takes the library right after the commit only keeps the
  // log from being emptied: SQLite merges every frame all the same, and
  // says busy.
  auto log = statement->integer(1);
  auto merged = statement->integer(2);
  if (!log || !merged || *log < 0) return fail(fill_in(kUnmergedMessage, "the merge gave no answer"));
  if (*log != *merged) return fail(fill_in(kUnmergedMessage, "another program is reading the library"));
  return {};
}

CreatedSideFiles::CreatedSideFiles(fs::path database)
    : database_(std::move(database)),
      wal_existed_(is_there(side_file(database_, "-wal"))),
      shm_existed_(is_there(side_file(database_, "-shm"))) {}

void CreatedSideFiles::remove_created(library::Connection editing) const {
  editing = library::Connection(nullptr);
  // Files another connection has opened since are its own; a log that
  // holds frames (of a transaction that rolled back) is left for SQLite to
  // discard, and counts as active meanwhile.
  const fs::path log = side_file(database_, "-wal");
  const fs::path index = side_file(database_, "-shm");
  if (library::wal_index_in_use(database_, index)) return;
  std::error_code ignored;
  if (!wal_existed_ && fs::is_regular_file(log, ignored) && fs::file_size(log, ignored) == 0) {
    fs::remove(log, ignored);
  }
  if (!shm_existed_ && !is_there(log)) fs::remove(index, ignored);
}

bool CreatedSideFiles::log_left() const {
  std::error_code error;
  const auto size = fs::file_size(side_file(database_, "-wal"), error);
  return !error && size > 0;
}

}  // namespace vaskel::playlist
