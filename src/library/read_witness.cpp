/*
 * Takes one look at a database and its side files by stat() when constructed and a fresh one at
 * each question, so a witness has to be made before the read it judges.
 */
#include "library/read_witness.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <utility>

namespace vaskel::library {

namespace {

bool is_non_empty(const std::filesystem::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 && status.st_size > 0;
}

}  // namespace

// before_ is computed from database_, so the header must keep declaring database_ first.
ReadWitness::ReadWitness(std::filesystem::path database)
    : database_(std::move(database)), before_(look_at(database_)) {}

ReadWitness::Look ReadWitness::look_at(const std::filesystem::path& database) {
  Look look;
  std::filesystem::path wal = database;
  wal += "-wal";
  std::filesystem::path journal = database;
  journal += "-journal";
  look.side_file_written = is_non_empty(wal) || is_non_empty(journal);
  struct stat status {};
  // A missing database keeps the zero fields, so two looks at one that stays missing compare
  // equal.
  if (::stat(database.c_str(), &status) != 0) return look;
  look.present = true;
  look.device = status.st_dev;
  look.inode = status.st_ino;
  look.size = status.st_size;
  look.modified = status.st_mtim;
  return look;
}

bool ReadWitness::saw_another_writer() const {
  const Look now = look_at(database_);
  const bool same_file = now.present == before_.present && now.device == before_.device &&
                         now.inode == before_.inode && now.size == before_.size &&
                         now.modified.tv_sec == before_.modified.tv_sec &&
                         now.modified.tv_nsec == before_.modified.tv_nsec;
  return before_.side_file_written || now.side_file_written || !same_file;
}

bool ReadWitness::explains(int code) const {
  // The low byte of an extended code is its primary one: 267 (SQLITE_CORRUPT_VTAB) gives 11,
  // SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  return (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && saw_another_writer();
}

}  // namespace vaskel::library
