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

#include "library/sqlite_setup.hpp"
#include "matching/track_list_text.hpp"
#include "support/backup_bench_library.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;

constexpr double kBudgetMegabytes = 600;

struct Measure {
  bench::Run run;
  std::uintmax_t answer_bytes = 0;
};

Measure measure(const fs::path& invoke, const std::string& command, const nlohmann::json& args,
                const fs::path& work) {
  const fs::path answer = work / "answer.json";
  Measure measured{bench::run_program({invoke.string(), command, args.dump()}, work, answer), 0};
  measured.answer_bytes = fs::file_size(answer);
  fs::remove(answer);
  return measured;
}

int run(const fs::path& work) {
  const fs::path invoke = fs::canonical("/proc/self/exe").parent_path().parent_path() / "vaskel-invoke";
  const fs::path root = work / "drive";
  if (auto made = bench::make_one_track_library(root, "A", "B"); !made) {
    std::cerr << made.error().message << '\n';
    return 1;
  }
  std::string largest;
  while (largest.size() + 2 <= matching::kMaxTrackListBytes) largest += "B\n";
  const struct {
    const char* name;
    std::string text;
  } lists[] = {{"one line \"B\" (anchor)", "B\n"}, {"\"B\" on every line", largest}};
  const nlohmann::json preferences = {{"preferStems", false}, {"preferMostCuePoints", false}};
  bool within = true;
  int written = 0;
  for (const auto& list : lists) {
    const fs::path path = work / "list.txt";
    std::ofstream(path, std::ios::binary) << list.text;
    const nlohmann::json preview_args = {{"root", root.string()},
                                         {"txtPath", path.string()},
                                         {"preferences", preferences},
                                         {"lockedTracks", nlohmann::json::array()},
                                         {"onProgress", {{"__vaskelChannel", "1"}}}};
    for (const char* command : {"preview_playlist_import", "create_playlist_from_txt"}) {
      nlohmann::json args = preview_args;
      if (std::string(command) == "create_playlist_from_txt") {
        args.erase("onProgress");
        args["playlistName"] = "Largest " + std::to_string(++written);
        args["backupDestination"] = nullptr;
        args["selectedTracks"] = nlohmann::json::array();
      }
      const Measure measured = measure(invoke, command, args, work);
      const double peak = static_cast<double>(measured.run.peak_kilobytes) / 1024.0;
      std::printf("%-24s %-26s peak %7.1f MB, answer %7.1f MB, %.2f s\n", command, list.name, peak,
                  static_cast<double>(measured.answer_bytes) / 1e6, measured.run.seconds);
      std::fflush(stdout);
      within = within && peak < kBudgetMegabytes;
    }
    fs::remove(path);
  }
  std::printf("%s: every peak under %.0f MB\n", within ? "PASS" : "FAIL", kBudgetMegabytes);
  return within ? 0 : 1;
}

}  // namespace

int main() {
  if (auto configured = library::disable_sqlite_uri_names(); !configured) {
    std::cerr << configured.error().message << '\n';
    return 2;
  }
  fs::path work;
  try {
    work = bench::make_work_folder("vaskel-largest-list-bench");
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << '\n';
    return 2;
  }
  int status = 1;
  try {
    status = run(work);
  } catch (const std::exception& failure) {
    std::cerr << "largest_list_memory_bench: " << failure.what() << '\n';
  }
  fs::remove_all(work);
  return status;
}
