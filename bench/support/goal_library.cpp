/*
 * Runs a benchmark's body on a given library as it stands, or on a synthetic one made in a fresh
 * temporary folder that a scope guard deletes.
 */
#include "support/goal_library.hpp"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <system_error>

#include "support/backup_bench_library.hpp"
#include "support/synthetic_library.hpp"

namespace vaskel::bench {

namespace fs = std::filesystem;

namespace {

// Removes the folder however the body ends.
struct RemovedAfter {
  fs::path folder;
  ~RemovedAfter() {
    std::error_code ignored;
    // The overload with an error code reports failures there; a filesystem_error leaving a
    // destructor would end the program.
    fs::remove_all(folder, ignored);
  }
};

}  // namespace

int with_goal_library(const std::optional<fs::path>& given, const std::function<int(const fs::path&)>& body,
                      std::int64_t tracks) {
  if (given) return body(*given);
  const RemovedAfter made{make_work_folder("vaskel-bench")};
  const fs::path& root = made.folder;
  SyntheticLibrarySize size;
  size.tracks = tracks;
  size.track_files = true;
  size.hot_cues = true;
  size.few_artists = true;
  const auto started = std::chrono::steady_clock::now();
  // Stays 1 when the library cannot be generated, and the body is not run then.
  int status = 1;
  if (auto library = make_synthetic_library(root, size); !library) {
    std::cerr << library.error().message << '\n';
  } else {
    std::printf("generated the library in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    status = body(root);
  }
  return status;
}

}  // namespace vaskel::bench
