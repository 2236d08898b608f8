// Peak memory of an import preview of a library whose 48 tracks each hold
// a large hot-cue blob, run as the page runs it: the preview_playlist_import
// command through vaskel-invoke, on a one-line list. The anchor, measured in
// the same run, is the same preview while every blob is a small one. Two
// cases, each with its goal:
//   - blobs of 48 MiB, longer than any value a reader takes: the preview is
//     refused at once, within twice the anchor's peak;
//   - blobs of the longest value a reader takes: the preview reads them
//     holding, beyond the anchor, the one value SQLite loads for a row and
//     a few MiB, whatever the number of tracks or threads.
//
//   large_blob_preview_bench
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "common/fill.hpp"
#include "library/connection.hpp"
#include "library/locations.hpp"
#include "library/read_only.hpp"
#include "support/invoke_runs.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;

constexpr int kTracks = 48;
constexpr double kMostTimesAnchor = 2;
constexpr int kSmallBlobBytes = 64;
constexpr int kRefusedBlobBytes = 48 << 20;
constexpr double kFewMiB = 4;

// Every track's hot-cue blob made `bytes` long (no cue in it: counting is
// not what is measured).
Result<void> set_blobs(const fs::path& root, int bytes) {
  const fs::path database =
      root / library::kLibraryFolderName / library::kDatabaseFolderName / library::kMainDatabaseName;
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(database.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
  const library::Connection db(handle);
  if (rc != SQLITE_OK) return fail(fill_in("Cannot open {}: {}", database.string(), db.last_error()));
  return library::execute(db, fill_in("UPDATE PerformanceData SET quickCues = zeroblob({})", bytes));
}

Result<void> make_library(const fs::path& root) {
  if (auto made = bench::make_one_track_library(root, "A", "B"); !made) return made.error();
  for (int i = 1; i < kTracks; ++i) {
    if (auto added = bench::add_synthetic_track(root, fill_in("Artist {}", i), fill_in("Title {}", i)); !added) {
      return added.error();
    }
  }
  return {};
}

// Two rounds of the preview, printed; the higher peak, and the answer of
// the last round.
struct Measured {
  double peak = 0;
  int exit_status = 0;
  std::string answer;
};

int run(const fs::path& work) {
  const fs::path invoke = bench::invoke_program();
  const fs::path root = work / "drive";
  if (auto made = make_library(root); !made) {
    std::cerr << made.error().message << '\n';
    return 1;
  }
  const fs::path list = work / "list.txt";
  std::ofstream(list, std::ios::binary) << "A - B\n";
  const std::string args = bench::preview_arguments(root, list, false).dump();
  const fs::path answer = work / "answer.json";
  const auto measure = [&](const std::string& name, int blob_bytes) {
    if (auto set = set_blobs(root, blob_bytes); !set) throw std::runtime_error(set.error().message);
    Measured measured;
    for (int round = 1; round <= 2; ++round) {
      const bench::EndedRun ended =
          bench::run_program_to_its_end({invoke.string(), "preview_playlist_import", args}, work, answer);
      const double peak = static_cast<double>(ended.run.peak_kilobytes) / 1024.0;
      std::printf("%-40s round %d: %6.1f MiB peak, %.2f s, exit %d\n", name.c_str(), round, peak,
                  ended.run.seconds, ended.exit_status);
      std::fflush(stdout);
      measured.peak = std::max(measured.peak, peak);
      measured.exit_status = ended.exit_status;
    }
    std::ifstream read(answer);
    std::getline(read, measured.answer);
    return measured;
  };
  const Measured anchor = measure(fill_in("{} blobs of {} bytes (anchor)", kTracks, kSmallBlobBytes), kSmallBlobBytes);
  const Measured refused = measure(fill_in("{} blobs of {} MiB", kTracks, kRefusedBlobBytes >> 20), kRefusedBlobBytes);
  std::printf("  answered: %s\n", refused.answer.substr(0, 160).c_str());
  const Measured longest =
      measure(fill_in("{} blobs of {} MiB", kTracks, library::kLongestReadValue >> 20), library::kLongestReadValue);

  const bool sound = anchor.exit_status == 0 && longest.exit_status == 0 && refused.exit_status != 0;
  const bool refused_within = refused.peak < kMostTimesAnchor * anchor.peak;
  const double beyond = longest.peak - anchor.peak;
  const double most_beyond = static_cast<double>(library::kLongestReadValue >> 20) + kFewMiB;
  std::printf("%s: the anchor and the longest blobs answered, the %d MiB blobs refused\n", sound ? "PASS" : "FAIL",
              kRefusedBlobBytes >> 20);
  std::printf("%s: refused at %.2f times the anchor's peak, under %.0f\n", refused_within ? "PASS" : "FAIL",
              refused.peak / anchor.peak, kMostTimesAnchor);
  std::printf("%s: the longest blobs read holding %.1f MiB beyond the anchor, under %.0f\n",
              beyond < most_beyond ? "PASS" : "FAIL", beyond, most_beyond);
  return sound && refused_within && beyond < most_beyond ? 0 : 1;
}

}  // namespace

int main() {
  return bench::run_bench_in_work_folder("large_blob_preview_bench", "vaskel-large-blob-bench", run);
}
