// Archives written where the disk runs full: a forked child whose files may
// not grow past a limit makes the backup.
#include <gtest/gtest.h>

#include "backup/archive_creation.hpp"
#include "backup/archive_test_support.hpp"
#include "support/folder_files.hpp"
#include "support/forked_child.hpp"
#include "support/raw_zip.hpp"

namespace vaskel::backup {
namespace {

namespace fs = std::filesystem;
using testing::EngineSchema;
using testing_support::ArchiveBench;

// The command's message, or "ok", from a child that may write no file past
// `limit` bytes.
std::string archive_within(ArchiveBench& bench, const std::string& destination, rlim_t limit) {
  return testing::answer_from_child([&] {
    testing::limit_file_sizes(limit);
    const auto result =
        create_backup_archive(bench.environment, bench.library.root(), destination, BackupMode::Complete);
    return result ? std::string("ok") : result.error().message;
  });
}

TEST(BackupArchiveOnAFullDisk, AnswersWhatWasBeingWrittenAndLeavesThePreviousArchive) {
  ArchiveBench bench(EngineSchema::Minimal);
  const fs::path big = bench.library.write_file("Music/big.bin", std::string(3 << 20, 'b'));
  const std::string destination = (bench.out.path() / "set.vaskel-backup").string();

  // The layout of the archive these files make, from a run without limit.
  const std::string probe = (bench.out.path() / "probe.vaskel-backup").string();
  ASSERT_EQ(archive_within(bench, probe, RLIM_INFINITY), "ok");
  const std::uint64_t size = fs::file_size(probe);
  const auto entries = testing::read_central_directory(probe);
  ASSERT_EQ(entries.front().name, "backup-manifest.json");
  ASSERT_EQ(entries.back().name, "payload/Music/big.bin");
  const std::uint64_t big_header = entries.back().local_offset;
  const std::uint64_t manifest_header = entries.front().local_offset;  // after the payload
  fs::remove(probe);

  testing::make_tree(bench.out.path(), {"set.vaskel-backup=77"});
  const auto source_before = testing::snapshot_folder(bench.library.root());
  const auto out_before = testing::snapshot_folder(bench.out.path());
  const struct {
    rlim_t limit;
    std::string message;
  } cases[] = {
      {200, "Cannot copy " + bench.library.main_database().string() +
                " into the backup: File too large (os error 27)"},
      {big_header + 10, "Cannot copy " + big.string() + " into the backup: File too large (os error 27)"},
      {size - (3 << 19), "Cannot copy " + big.string() + " into the backup: File too large (os error 27)"},
      {manifest_header + 10, "Cannot write the backup manifest: File too large (os error 27)"},
      {size - 10, "Cannot finish the backup: File too large (os error 27)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(archive_within(bench, destination, c.limit), c.message);
    EXPECT_EQ(testing::snapshot_folder(bench.out.path()), out_before);
    EXPECT_EQ(testing::snapshot_folder(bench.library.root()), source_before);
  }
  EXPECT_EQ(archive_within(bench, destination, size), "ok");
}

}  // namespace
}  // namespace vaskel::backup
