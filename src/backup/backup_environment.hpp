// What every backup and restore operation is given from outside: the disk,
// the user's clock and the version of the program that writes manifests.
// The command table passes the real ones; tests pass doubles.
#pragma once

#include <string_view>

#include "platform/file_system.hpp"
#include "platform/wall_clock.hpp"

namespace vaskel::backup {

struct BackupEnvironment {
  platform::FileSystem& files;
  const platform::WallClock& clock;  // read once per operation
  std::string_view application_version;
};

}  // namespace vaskel::backup
