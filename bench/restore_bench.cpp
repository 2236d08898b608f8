// How fast a backup archive is restored, measured beside unzip extracting
// the same archive in the same run:
//
//   restore_bench [AUDIO-MEGABYTES [DATABASE-TRACKS]]
//
// Makes the library of the archive benchmark in a temporary folder
// (removed afterwards): a real-schema m.db of DATABASE-TRACKS tracks
// (220,000 unless told, about 200 MB) and AUDIO-MEGABYTES of audio-sized
// files (2,000 unless told), and writes its complete archive with the
// create_backup_archive command. Then, three rounds, alternating:
//   - the restore_backup_archive command (vaskel-invoke, a process of its
//     own) onto a drive holding a small library: it extracts into its
//     staging folder, checks the staged databases, syncs, swaps, checks the
//     installed databases and syncs again;
//   - `unzip -qq` of the archive into an empty folder, and the same
//     followed by a sync of that file system (`sync -f`), which is what
//     the restore's own syncs cost unzip.
// Every run starts after a sync. The first round checks that the restored
// drive holds exactly the files unzip extracted, byte for byte. The best
// time of each counts; the target is a restore at no less than 0.8 times
// the throughput of unzip. Prints each run and a PASS or FAIL line; exits 1
// on a FAIL.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/backup_bench_library.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using vaskel::bench::Run;
using vaskel::bench::run_program;

void keep_best(Run& best, const Run& run) {
  best.seconds = std::min(best.seconds, run.seconds);
  best.peak_kilobytes = std::max(best.peak_kilobytes, run.peak_kilobytes);
}

bool same_bytes(const fs::path& a, const fs::path& b) {
  std::ifstream left(a, std::ios::binary);
  std::ifstream right(b, std::ios::binary);
  std::vector<char> x(1 << 20);
  std::vector<char> y(1 << 20);
  for (;;) {
    left.read(x.data(), static_cast<std::streamsize>(x.size()));
    right.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (left.gcount() != right.gcount()) return false;
    if (left.gcount() == 0) return true;
    if (!std::equal(x.begin(), x.begin() + left.gcount(), y.begin())) return false;
  }
}

// Each regular file below `folder` by its relative path; folders and
// nothing else beside.
std::map<std::string, fs::path> files_below(const fs::path& folder) {
  std::map<std::string, fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = entry.path();
  }
  return files;
}

// The restored drive holds what unzip extracted under "payload", file for
// file and byte for byte, and nothing more (no work folder is left).
bool same_tree(const fs::path& restored, const fs::path& extracted) {
  const auto ours = files_below(restored);
  const auto theirs = files_below(extracted);
  if (ours.size() != theirs.size()) return false;
  for (const auto& [name, path] : ours) {
    const auto other = theirs.find(name);
    if (other == theirs.end() || !same_bytes(path, other->second)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vaskel;
  bench::BenchSetting setting;
  fs::path work;
  try {
    setting = bench::start_backup_bench(argc, argv);
    work = bench::make_work_folder("vaskel-restore-bench");
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << '\n';
    return 2;
  }
  const auto& [audio_megabytes, tracks, invoke] = setting;
  int status = 0;
  try {
    // The archive, and a small drive to restore it onto, made anew before
    // each restore.
    const fs::path source = work / "source";
    vaskel::bench::make_backup_bench_library(source, audio_megabytes, tracks);
    const fs::path archive = work / "archive.vaskel-backup";
    run_program({invoke.string(), "create_backup_archive",
                 nlohmann::json{{"root", source.string()}, {"destination", archive.string()}, {"mode", "complete"}}
                     .dump()},
                work);
    const std::uint64_t payload_bytes = vaskel::bench::folder_bytes(source);
    fs::remove_all(source);
    const fs::path small = work / "small";
    if (auto made = bench::make_synthetic_library(small, {100, 5, 300}); !made) {
      throw std::runtime_error(made.error().message);
    }
    std::printf("archive: %.1f MB of payload, %.1f MB on disk\n", payload_bytes / 1e6, fs::file_size(archive) / 1e6);

    const fs::path target = work / "target";
    const fs::path extracted = work / "extracted";
    const auto restore = [&](bool check) {
      fs::copy(small, target, fs::copy_options::recursive);
      const Run run = run_program({invoke.string(), "restore_backup_archive",
                                   nlohmann::json{{"archivePath", archive.string()}, {"targetRoot", target.string()}}
                                       .dump()},
                                  work);
      if (check && !same_tree(target, extracted / "payload")) {
        throw std::runtime_error("the restored drive differs from what unzip extracted");
      }
      fs::remove_all(target);
      return run;
    };
    const auto unzip = [&](bool synced, bool keep) {
      fs::create_directory(extracted);
      const Run run =
          synced ? run_program({"sh", "-c", "unzip -qq \"$0\" -d \"$1\" && sync -f \"$1\"", archive.string(),
                                extracted.string()},
                               work)
                 : run_program({"unzip", "-qq", archive.string(), "-d", extracted.string()}, work);
      if (!keep) fs::remove_all(extracted);
      return run;
    };

    Run ours{std::numeric_limits<double>::max(), 0};
    Run plain{std::numeric_limits<double>::max(), 0};
    Run synced{std::numeric_limits<double>::max(), 0};
    for (int round = 1; round <= 3; ++round) {
      const Run unzip_plain = unzip(false, round == 1);
      const Run our_restore = restore(round == 1);
      if (round == 1) fs::remove_all(extracted);
      const Run unzip_synced = unzip(true, false);
      std::printf("round %d: restore %.2f s (%.0f MB/s, %ld kB peak) | unzip %.2f s (%.0f MB/s) | unzip + sync "
                  "%.2f s (%.0f MB/s)\n",
                  round, our_restore.seconds, payload_bytes / 1e6 / our_restore.seconds, our_restore.peak_kilobytes,
                  unzip_plain.seconds, payload_bytes / 1e6 / unzip_plain.seconds, unzip_synced.seconds,
                  payload_bytes / 1e6 / unzip_synced.seconds);
      keep_best(ours, our_restore);
      keep_best(plain, unzip_plain);
      keep_best(synced, unzip_synced);
    }

    const double ratio = plain.seconds / ours.seconds;
    const double synced_ratio = synced.seconds / ours.seconds;
    const bool fast_enough = ratio >= 0.8;
    std::printf("the restored drive holds exactly what unzip extracted\n");
    std::printf("%s: restore at %.2f times unzip's throughput (target 0.8); %.2f times that of unzip followed "
                "by a sync\n",
                fast_enough ? "PASS" : "FAIL", ratio, synced_ratio);
    std::printf("peak resident memory of the restore: %.1f MB\n", ours.peak_kilobytes / 1024.0);
    status = fast_enough ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "restore_bench: " << error.what() << '\n';
    status = 2;
  }
  fs::remove_all(work);
  return status;
}
