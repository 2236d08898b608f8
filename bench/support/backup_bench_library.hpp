// What the backup benchmarks share: the library they back up and restore
// (a real-schema m.db and audio-sized files of random bytes), made in a
// child process, and the measure of one program run in a process of its
// own beside the tool it is compared with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vaskel::bench {

// What a backup benchmark's command line sets: the library's audio and
// tracks, and vaskel-invoke beside the benchmark's own folder.
struct BenchSetting {
  std::uint64_t audio_megabytes = 2000;
  std::int64_t tracks = 220'000;
  std::filesystem::path invoke;
};

// Reads [AUDIO-MEGABYTES [DATABASE-TRACKS]] and switches SQLite's URI names
// off, as the program does before any SQLite call; throws when it cannot.
BenchSetting start_backup_bench(int argc, char** argv);

// A fresh folder below the temporary folder, named from `prefix`; throws
// when none can be made.
std::filesystem::path make_work_folder(const std::string& prefix);

struct Run {
  double seconds = 0;
  long peak_kilobytes = 0;  // the child's peak resident memory
};

// Runs `argv` in `folder` as a child process, its standard output written
// to `output` (thrown away unless told: answers and listings are not part
// of the measure) and its error output to `errors` (this process's unless
// told), after a sync (earlier runs' dirty pages are not this run's work).
// Throws when it does not exit with 0.
Run run_program(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                const std::filesystem::path& output = "/dev/null", const std::filesystem::path& errors = {});

// A run that may fail, and how it ended: its exit status, or -1 when it did
// not exit.
struct EndedRun {
  Run run;
  int exit_status = -1;
};

// The same, whatever the child's exit status.
EndedRun run_program_to_its_end(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                                const std::filesystem::path& output = "/dev/null",
                                const std::filesystem::path& errors = {});

// Makes, in a child process, `root` with "Engine Library/Database2/m.db" of
// `tracks` tracks (with tracks / 20 playlists and tracks * 3 entries) and
// `audio_megabytes` of files of 4 to 12 MB of random bytes in artist
// folders below "Music". The child keeps the parent's peak memory small.
void make_backup_bench_library(const std::filesystem::path& root, std::uint64_t audio_megabytes,
                               std::int64_t tracks);

// The sizes of the regular files below `folder`, summed.
std::uint64_t folder_bytes(const std::filesystem::path& folder);

}  // namespace vaskel::bench
