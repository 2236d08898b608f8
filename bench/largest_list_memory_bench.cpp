// Peak memory of the import preview and of the playlist write at the
// largest track list they accept: 524,288 lines "B" (1 MiB) on a library
// whose one track is "A" - "B", so that every line is a row that carries
// the track. Both run as the page runs them, through the dispatcher
// (vaskel-invoke, a process of its own), their whole answers written to a
// file. The anchor, measured in the same run, is the same two commands on
// a one-line list: the program and the library alone. The budget is 600 MB.
//
//   largest_list_memory_bench
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "matching/track_list_text.hpp"
#include "support/invoke_runs.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;

constexpr double kBudgetMegabytes = 600;

int run(const fs::path& work) {
  const fs::path invoke = bench::invoke_program();
  const fs::path root = work / "drive";
  if (auto made = bench::make_one_track_library(root, "A", "B"); !made) {
    std::cerr << made.error().message << '\n';
    return 1;
  }
  std::string largest;
  while (largest.size() + 2 <= matching::kMaxTrackListBytes) largest += "B\n";
  const bench::NamedList lists[] = {{"one line \"B\" (anchor)", "B\n"}, {"\"B\" on every line", largest}};
  bench::PeakBudget budget(kBudgetMegabytes);
  int written = 0;
  for (const auto& list : lists) {
    const fs::path path = work / "list.txt";
    std::ofstream(path, std::ios::binary) << list.text;
    const nlohmann::json preview_args = bench::preview_arguments(root, path, false);
    for (const char* command : {"preview_playlist_import", "create_playlist_from_txt"}) {
      nlohmann::json args = preview_args;
      if (std::string(command) == "create_playlist_from_txt") {
        args.erase("onProgress");
        args["playlistName"] = "Largest " + std::to_string(++written);
        args["backupDestination"] = nullptr;
        args["selectedTracks"] = nlohmann::json::array();
      }
      const bench::AnsweredRun measured = bench::run_command(invoke, command, args, work);
      const double peak = budget.measure(measured.run);
      std::printf("%-24s %-26s peak %7.1f MB, answer %7.1f MB, %.2f s\n", command, list.name, peak,
                  static_cast<double>(measured.answer_bytes) / 1e6, measured.run.seconds);
      std::fflush(stdout);
    }
    fs::remove(path);
  }
  return budget.verdict();
}

}  // namespace

int main() {
  return bench::run_bench_in_work_folder("largest_list_memory_bench", "vaskel-largest-list-bench", run);
}
