/*
 * Runs vaskel-invoke as a child process and frames a benchmark's main: the run_bench functions
 * prepare the process, call the body and turn its exceptions into a status, while the runs that
 * run_command returns can be held to a PeakBudget.
 */
#include "support/invoke_runs.hpp"

#include <cstdio>
#include <exception>
#include <iostream>

#include "support/bench_process.hpp"

namespace vaskel::bench {

namespace fs = std::filesystem;

fs::path invoke_program() {
  // Drops the file name, then its folder: /b/bench/x gives /b/vaskel-invoke.
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "vaskel-invoke";
}

nlohmann::json preview_arguments(const fs::path& root, const fs::path& list, bool preferred) {
  return {{"root", root.string()},
          {"txtPath", list.string()},
          {"preferences", {{"preferStems", preferred}, {"preferMostCuePoints", preferred}}},
          {"lockedTracks", nlohmann::json::array()},
          {"onProgress", {{"__vaskelChannel", "1"}}}};
}

AnsweredRun run_command(const fs::path& invoke, const std::string& command, const nlohmann::json& arguments,
                        const fs::path& work) {
  const fs::path answer = work / "answer.json";
  AnsweredRun answered{run_program({invoke.string(), command, arguments.dump()}, work, answer), 0};
  // The size has to be read before the file is removed.
  answered.answer_bytes = fs::file_size(answer);
  fs::remove(answer);
  return answered;
}

double PeakBudget::measure(const Run& run) {
  const double peak = static_cast<double>(run.peak_kilobytes) / 1024.0;
  // One peak at or over the budget fails the verdict, whatever later runs measure.
  within_ = within_ && peak < megabytes_;
  return peak;
}

int PeakBudget::verdict() const {
  std::printf("%s: every peak under %.0f MB\n", within_ ? "PASS" : "FAIL", megabytes_);
  return within_ ? 0 : 1;
}

int run_bench(const std::string& name, const std::function<int()>& body) {
  // 2 stands for a failed set-up, 1 for a body that threw.
  if (!prepare_bench_process()) return 2;
  try {
    return body();
  } catch (const std::exception& failure) {
    std::cerr << name << ": " << failure.what() << '\n';
    return 1;
  }
}

int run_bench_in_work_folder(const std::string& name, const std::string& prefix,
                             const std::function<int(const fs::path&)>& body) {
  if (!prepare_bench_process()) return 2;
  fs::path work;
  try {
    work = make_work_folder(prefix);
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << '\n';
    return 2;
  }
  int status = 1;
  try {
    status = body(work);
  } catch (const std::exception& failure) {
    std::cerr << name << ": " << failure.what() << '\n';
  }
  // Reached after a throw as well, because the catch above swallows it and leaves the status at 1.
  fs::remove_all(work);
  return status;
}

}  // namespace vaskel::bench
