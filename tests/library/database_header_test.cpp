/*
 * Checks what is read out of the first 100 bytes of a database file: whether it is in WAL mode,
 * and its page size. Databases made by SQLite get their two version bytes patched, and the answer
 * is compared with the journal mode that SQLite reports for the same file. Files written by hand
 * cover the ends: one too short for a header, and one with WAL version bytes but no magic text.
 */
#include "library/database_header.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "library/database_file.hpp"
#include "support/sqlite_file.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::library {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened and one without a full header both come out as none, so tests that
// expect a header assert that it has a value first.
std::optional<DatabaseHeader> header_of(const fs::path& path) {
  auto file = DatabaseFile::open(path);
  return file ? file->header() : std::nullopt;
}

// The write version is at offset 18 and the read version right after it at 19, so one seek serves
// both. Opening for input as well as output keeps the rest of the file, which output alone would
// truncate. The stream closes on return, so the bytes are written before anyone reads them.
void set_version_bytes(const fs::path& path, unsigned char write_version, unsigned char read_version) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(18);
  file.put(static_cast<char>(write_version));
  file.put(static_cast<char>(read_version));
}

// What SQLite itself makes of the version bytes: the journal mode it opens
// the file in. Every reader and the writer must take a file for WAL
// exactly when it does, whatever the other byte says.
TEST(DatabaseHeader, IsWalExactlyWhenSQLiteOpensTheFileInWalMode) {
  // The two mixed rows decide it: 1/2 is WAL and 2/1 is not, so the answer follows the read
  // version alone.
  const struct {
    unsigned char write_version;
    unsigned char read_version;
    bool wal;
  } cases[] = {{1, 1, false}, {2, 2, true}, {1, 2, true}, {2, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.write_version) + "/" + std::to_string(c.read_version));
    const testing::TempDir folder;
    const fs::path database = folder.path() / "m.db";
    testing::SqliteFile(database).exec("PRAGMA page_size = 8192; CREATE TABLE t (a); INSERT INTO t VALUES (1);");
    set_version_bytes(database, c.write_version, c.read_version);

    // Read before SQLite opens the patched file again, so the header is seen with the bytes just
    // as they were set.
    const std::optional<DatabaseHeader> header = header_of(database);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->wal(), c.wal);
    // 8192 is not SQLite's usual 4096, so a page size that was assumed instead of read would show.
    EXPECT_EQ(header->page_size(), 8192u);
    EXPECT_EQ(testing::SqliteFile(database).text("PRAGMA journal_mode"), c.wal ? "wal" : "delete");
  }
}

TEST(DatabaseHeader, IsNoneForAShortFileAndNeverWalWithoutSQLitesMagicText) {
  const testing::TempDir folder;
  const fs::path short_file = folder.path() / "short.db";
  // One byte less than the 100 of a full header.
  std::ofstream(short_file) << std::string(99, 'x');
  EXPECT_FALSE(header_of(short_file).has_value());

  const fs::path other = folder.path() / "other.db";
  std::string bytes(100, '\0');
  // Both version bytes say WAL and the length is just enough, so the header is there and only the
  // absent magic text can make the answer no.
  bytes[18] = bytes[19] = 2;
  std::ofstream(other, std::ios::binary) << bytes;
  const std::optional<DatabaseHeader> header = header_of(other);
  ASSERT_TRUE(header.has_value());
  EXPECT_FALSE(header->wal());
}

}  // namespace
}  // namespace vaskel::library
