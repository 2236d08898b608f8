// The first 100 bytes of an SQLite database file, where its format keeps
// the page size, the journal mode's version bytes and the change counter
// that every commit in rollback-journal mode increments: the one reader of
// them, so that the read-only mode, the writer's room check, its merge of
// the log and its proof of an unchanged file all take a file for WAL alike.
// It is read through SQLite's own file layer (database_file.hpp).
#pragma once

#include <array>
#include <cstdint>

namespace vaskel::library {

struct DatabaseHeader {
  std::array<unsigned char, 100> bytes{};
  bool operator==(const DatabaseHeader&) const = default;
  // SQLite's magic text begins the file and the read version (byte 19) is
  // 2: what makes SQLite open the file in WAL mode, whatever the write
  // version (byte 18) says.
  bool wal() const;
  std::uint32_t page_size() const;
};

}  // namespace vaskel::library
