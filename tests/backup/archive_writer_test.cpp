// The archive writer on its own: more entries than the classic end record
// counts (its ZIP64 end records, read back by libzip, unzip and the tests'
// own reader), the manifest listed first though written last, and a name
// longer than an entry can hold.
#include "backup/detail/archive_writer.hpp"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <string>

#include "backup/archive_test_support.hpp"
#include "backup/backup_manifest.hpp"
#include "backup/detail/archive_reader.hpp"
#include "support/folder_files.hpp"
#include "support/raw_zip.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::backup::detail {
namespace {

namespace fs = std::filesystem;

// The writer is handed just the number from get(), so the returned owner has to stay alive as long
// as the writer is in use.
platform::UniqueFd create(const fs::path& path) {
  return platform::UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

// Reads until a count of 0. A failed read also ends the loop, with the text so far. The checks are
// EXPECT because ASSERT needs a function that returns void.
std::string read_entry(const ArchiveReader& archive, std::uint64_t index) {
  auto entry = archive.open_entry(index);
  EXPECT_TRUE(entry.ok());
  std::string text;
  std::byte buffer[4096];
  for (;;) {
    const auto count = entry->read(buffer);
    EXPECT_TRUE(count.ok());
    if (!count.ok() || *count == 0) return text;
    text.append(reinterpret_cast<const char*>(buffer), *count);
  }
}

TEST(ArchiveWriter, CountsMoreEntriesThanTheClassicEndRecordHolds) {
  // The classic end record counts entries in 16 bits, at most 65535. These 70,000 files and the
  // manifest make 70,001.
  constexpr std::uint64_t kEntries = 70'000;
  testing::TempDir dir;
  testing::make_tree(dir.path(), {"empty=0", "some=1000"});
  const fs::path archive_path = dir.path() / "many.zip";
  {
    // The inner block closes the descriptor before the archive is opened again by path.
    platform::SystemFileSystem files;
    const platform::UniqueFd fd = create(archive_path);
    ArchiveWriter writer(files, fd.get());
    for (std::uint64_t i = 0; i < kEntries; ++i) {
      // Seven entries, 0 to 60,000 in steps of 10,000, have content; the rest are empty, which
      // keeps the archive small.
      const bool some = i % 10'000 == 0;
      const auto copied = writer.add_file(dir.path() / (some ? "some" : "empty"), "payload/" + std::to_string(i));
      ASSERT_TRUE(copied.ok()) << copied.error().message;
      ASSERT_EQ(*copied, some ? 1000u : 0u);
    }
    ASSERT_TRUE(writer.finish("{\"manifest\":true}").ok());
  }

  const auto entries = testing::read_central_directory(archive_path);
  ASSERT_EQ(entries.size(), kEntries + 1);
  EXPECT_EQ(entries.front().name, kManifestEntryName);
  EXPECT_EQ(entries.front().method, 8);
  // Listed first but at a higher offset than the last payload entry: the manifest's data was
  // written after the payload.
  EXPECT_GT(entries.front().local_offset, entries.back().local_offset);
  // ASSERT stops at the first wrong name instead of reporting up to 70,000 of them. The manifest
  // at index 0 shifts the payload by one.
  for (std::uint64_t i = 0; i < kEntries; ++i) ASSERT_EQ(entries[i + 1].name, "payload/" + std::to_string(i));

  auto opened = ArchiveReader::open(platform::UniqueFd(::open(archive_path.c_str(), O_RDONLY | O_CLOEXEC)));
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(opened->entry_count(), kEntries + 1);
  EXPECT_EQ(read_entry(*opened, 0), "{\"manifest\":true}");
  // Index 1 is payload/0, a copy of "some"; index 2 is payload/1, a copy of "empty".
  EXPECT_EQ(read_entry(*opened, 1), std::string(1000, 'x'));
  EXPECT_EQ(read_entry(*opened, 2), "");
  const auto tested = testing_support::test_with_unzip(archive_path);
  // unzip prints a line for each entry, so a failure shows just the start.
  EXPECT_EQ(tested.status, 0) << tested.output.substr(0, 2000);
}

TEST(ArchiveWriter, RefusesANameLongerThanAnEntryHolds) {
  testing::TempDir dir;
  testing::make_tree(dir.path(), {"a=3"});
  platform::SystemFileSystem files;
  const platform::UniqueFd fd = create(dir.path() / "long.zip");
  ArchiveWriter writer(files, fd.get());
  // A zip entry stores its name length in 16 bits: 0xFFFF = 65535 bytes still fit, and 0x10000
  // below is one too many.
  EXPECT_TRUE(writer.add_file(dir.path() / "a", std::string(0xFFFF, 'n')).ok());
  const auto refused = writer.add_file(dir.path() / "a", std::string(0x10000, 'n'));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Cannot add " + (dir.path() / "a").string() +
                                         " to the backup: its name is longer than an archive entry's 65535 bytes");
}

}  // namespace
}  // namespace vaskel::backup::detail
