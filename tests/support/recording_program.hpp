// A stand-in for a system program (xdg-open) that only writes down the
// arguments of every run: a shell script of that name in a folder of its
// own, which a test puts first on PATH.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace vaskel::testing {

class RecordingProgram {
 public:
  explicit RecordingProgram(std::string_view name);

  // The folder that holds only the program.
  std::filesystem::path folder() const { return dir_.path() / "bin"; }
  // `folder()` in front of the current PATH.
  std::string path_with_program() const;
  // The argument lists of the runs finished so far (in no particular order),
  // after waiting up to `patience` for at least `count` of them: the program
  // is started, not waited for. The wait ends once they are there, so the
  // patience is long enough for a busy machine.
  std::vector<std::vector<std::string>> runs(std::size_t count,
                                             std::chrono::seconds patience = std::chrono::minutes(2)) const;

 private:
  TempDir dir_;
};

}  // namespace vaskel::testing
