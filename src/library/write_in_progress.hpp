// The main databases that a playlist write of this process is writing at
// this moment, or a backup of this process is copying, and the refusal
// that every other command meets on them meanwhile.
//
// Record locks belong to the whole process, not to a connection or a
// command, and a reader beside the write would read pages the write is
// changing (a WAL library is read from its file alone). A command that
// opens a library this process is writing is refused at once rather than
// kept waiting: the page runs one command at a time and never sends one,
// so whoever does learns why straight away instead of holding a worker
// for the whole write, and what it would read afterwards is no longer the
// library it asked about. A backup copies the side files ("-shm" among
// them) through descriptors of its own, whose close would drop a write's
// locks on them: a write and a copy on other threads exclude each other.
// Process-wide by nature, as the locks are.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "common/result.hpp"
#include "library/file_identity.hpp"

namespace vaskel::library {

inline constexpr std::string_view kBeingWrittenMessage =
    "Vaskel is writing a playlist into this library's m.db right now; open the library again once that write has "
    "finished.";
inline constexpr std::string_view kBeingCopiedMessage =
    "Vaskel is copying this library into a backup right now; write the playlist once that backup has finished.";
inline constexpr std::string_view kBeingRestoredMessage =
    "Vaskel is restoring a backup into this library right now; write the playlist once the restore has finished.";

// One write, copy or restore marked on a main database, until dropped.
// Every read of a write, and the copy of the writer's own backup, run on
// the thread that marked it: a command runs on one.
class DatabaseInUse {
 public:
  enum class Use { Write, Copy, Restore };

  // kBeingWrittenMessage when another thread writes `database`,
  // kBeingCopiedMessage or kBeingRestoredMessage when another thread
  // copies it or restores a backup over it.
  static Result<DatabaseInUse> write(const FileIdentity& database);
  // A backup's copy, or a restore, of the library whose database folder is
  // `database_folder`, marked on its main database (find_main_db):
  // kBeingWrittenMessage when another thread writes that; marks nothing
  // when there is none.
  static Result<DatabaseInUse> copy(const std::filesystem::path& database_folder);
  static Result<DatabaseInUse> restore(const std::filesystem::path& database_folder);

  ~DatabaseInUse();
  DatabaseInUse(DatabaseInUse&& other) noexcept;
  DatabaseInUse& operator=(DatabaseInUse&&) = delete;
  DatabaseInUse(const DatabaseInUse&) = delete;
  DatabaseInUse& operator=(const DatabaseInUse&) = delete;

 private:
  static Result<DatabaseInUse> beside_writes(const std::filesystem::path& database_folder, Use use);
  DatabaseInUse(std::optional<FileIdentity> database, std::uint64_t mark) : database_(database), mark_(mark) {}
  std::optional<FileIdentity> database_;
  std::uint64_t mark_ = 0;  // its number among the marks on database_
};

// kBeingWrittenMessage when `file` names a database that a write of
// another thread of this process is writing; looked up by name alone.
Result<void> check_not_being_written(const std::filesystem::path& file);

// Runs `look` unless another thread of this process is writing `database`
// now, and lets no write of it begin until `look` returns: for what must
// not overlap a write's connections, such as a descriptor of its side
// files opened and closed. False, without running it, when one is under
// way. `look` must not mark anything.
bool while_not_written(const FileIdentity& database, const std::function<void()>& look);

}  // namespace vaskel::library
