// What the benchmarks that run the page's commands through the dispatcher
// share: where vaskel-invoke is, the preview's arguments as the page sends
// them, one command's run with the size of its answer, the budget its
// peaks are held to, and the frame of a benchmark that works in a folder
// of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/backup_bench_library.hpp"

namespace vaskel::bench {

// vaskel-invoke, beside the benchmark's own folder.
std::filesystem::path invoke_program();

// The arguments of preview_playlist_import for the list at `list` on the
// library under `root`, both preferences set to `preferred`.
nlohmann::json preview_arguments(const std::filesystem::path& root, const std::filesystem::path& list,
                                 bool preferred);

struct AnsweredRun {
  Run run;
  std::uintmax_t answer_bytes = 0;
};

// Runs `command` with `arguments` through `invoke` in `work`, its answer
// written to a file there (and removed after) so that its size is known.
AnsweredRun run_command(const std::filesystem::path& invoke, const std::string& command,
                        const nlohmann::json& arguments, const std::filesystem::path& work);

// A track list the benchmark feeds the commands, by the name it prints.
struct NamedList {
  const char* name;
  std::string text;
};

// Every peak measured against one budget; the verdict after the last.
class PeakBudget {
 public:
  explicit PeakBudget(double megabytes) : megabytes_(megabytes) {}
  // The run's peak in MB, held to the budget.
  double measure(const Run& run);
  // Prints PASS or FAIL for every peak under the budget: 0 or 1.
  int verdict() const;

 private:
  double megabytes_;
  bool within_ = true;
};

// Switches SQLite's URI names off, as the program does before any SQLite
// call (2 when it cannot), then runs `body`; what it throws is reported
// under `name`, and is 1.
int run_bench(const std::string& name, const std::function<int()>& body);

// The same with a fresh folder named from `prefix` (2 when none can be
// made) given to `body` and removed after.
int run_bench_in_work_folder(const std::string& name, const std::string& prefix,
                             const std::function<int(const std::filesystem::path&)>& body);

}  // namespace vaskel::bench
