// What the archive tests share: a library to back up with a fixed clock and
// a fault-injecting file system, and the system's own zip tools to judge
// the archives with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "backup/backup_environment.hpp"
#include "platform/faulty_file_system.hpp"
#include "platform/wall_clock.hpp"
#include "support/engine_library.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::backup::testing_support {

// 2025-03-07 21:05:09.120 at UTC+01:00.
inline constexpr platform::LocalDateTime kBackupTime{.year = 2025, .month = 3, .day = 7, .hour = 21,
                                                     .minute = 5, .second = 9, .nanosecond = 120'000'000,
                                                     .utc_offset_seconds = 3600};
inline constexpr std::string_view kBackupTimeText = "2025-03-07T21:05:09.120+01:00";

struct ArchiveBench {
  explicit ArchiveBench(testing::EngineSchema schema) : library(schema) { library.close(); }

  testing::TempDir out;  // the folder archives are written to
  testing::EngineLibrary library;
  platform::SystemFileSystem real;
  platform::FaultyFileSystem files{real};
  platform::FixedWallClock clock{kBackupTime};
  BackupEnvironment environment{files, clock, "1.5.4"};
};

struct CommandOutput {
  int status = -1;  // the exit status, -1 when it did not exit
  std::string output;  // what it wrote to standard output
};

// How many descriptors the process has open: an operation that closes what
// it opens leaves the number as it found it.
std::size_t open_descriptors();

// Runs a shell command line.
CommandOutput run_command(const std::string& command);

// `unzip -t` of the archive (its errors in the output too): exit status 0
// when every entry tests sound.
CommandOutput test_with_unzip(const std::filesystem::path& archive);

// The bytes of one entry, as `unzip -p` extracts them.
std::string extract_with_unzip(const std::filesystem::path& archive, const std::string& entry);

}  // namespace vaskel::backup::testing_support
