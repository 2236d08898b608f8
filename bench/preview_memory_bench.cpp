// Peak memory of the import preview at the largest track list it accepts
// (1 MiB), run as the page runs it: the preview_playlist_import command
// through the dispatcher (vaskel-invoke, a process of its own), its whole
// answer written to a file. The anchor, measured in the same run, is the
// same command on a one-line list: the program and the library's catalog
// alone. The budget is 1 GB.
//
//   preview_memory_bench [MEDIA-ROOT]
//
// The library has 100,000 tracks with their files (as
// vaskel-make-synthetic-library --files makes it) and one track more
// tagged "A" - "B", so that "A - B" is the shortest line that finds a
// track. It is made in MEDIA-ROOT when that holds no library yet and kept
// there for the next run; without MEDIA-ROOT it is made in a temporary
// folder and removed after. The lists, each of the largest accepted size:
//   - "A - B" on every line: every row after the first is a duplicate that
//     carries the whole track twice, as its matched track and as its
//     candidate: the largest answer a line's bytes can buy;
//   - catalog tracks as their tags say, one line each: rows that each
//     carry their own track;
//   - distinct lines without a title (punctuation only): the most rows.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "library/catalog.hpp"
#include "library/locations.hpp"
#include "matching/track_list_text.hpp"
#include "support/invoke_runs.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;

constexpr double kBudgetMegabytes = 1000;

Result<void> make_library(const fs::path& root) {
  bench::SyntheticLibrarySize size;
  size.track_files = true;
  size.hot_cues = true;
  if (auto made = bench::make_synthetic_library(root, size); !made) return made.error();
  if (auto added = bench::add_synthetic_track(root, "A", "B"); !added) return added.error();
  return {};
}

// Repeats `lines` (each ended by LF) until the list holds as many whole
// lines as fit in the bound.
std::string filled_list(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0;; i = (i + 1) % lines.size()) {
    if (text.size() + lines[i].size() + 1 > matching::kMaxTrackListBytes) return text;
    text += lines[i];
    text += '\n';
  }
}

// Distinct texts of five punctuation marks: no title, so no search.
std::vector<std::string> untitled_lines() {
  constexpr std::string_view kMarks = "!#$%&*+,./:;<=>?@^_~|";
  std::vector<std::string> lines;
  const std::size_t wanted = matching::kMaxTrackListBytes / 6 + 1;
  for (std::size_t n = 0; lines.size() < wanted; ++n) {
    std::string line;
    for (std::size_t rest = n, i = 0; i < 5; ++i, rest /= kMarks.size()) line += kMarks[rest % kMarks.size()];
    lines.push_back(std::move(line));
  }
  return lines;
}

Result<std::vector<std::string>> tagged_lines(const fs::path& root) {
  const auto catalog = bench::read_synthetic_catalog(root);
  if (!catalog) return catalog.error();
  std::vector<std::string> lines;
  for (const library::CatalogTrack& track : catalog->tracks) lines.push_back(std::string(track.artist) + " - " + std::string(track.title));
  return lines;
}

bench::AnsweredRun preview(const fs::path& invoke, const fs::path& root, const fs::path& list,
                           const fs::path& work) {
  return bench::run_command(invoke, "preview_playlist_import", bench::preview_arguments(root, list, true), work);
}

int run(const fs::path& root, const fs::path& work) {
  const fs::path invoke = bench::invoke_program();
  auto tagged = tagged_lines(root);
  if (!tagged) {
    std::cerr << tagged.error().message << '\n';
    return 1;
  }
  const bench::NamedList lists[] = {
      {"one line \"A - B\" (anchor)", "A - B\n"},
      {"\"A - B\" on every line", filled_list({"A - B"})},
      {"distinct tracks as tagged", filled_list(*tagged)},
      {"distinct lines without a title", filled_list(untitled_lines())},
  };
  bench::PeakBudget budget(kBudgetMegabytes);
  for (const auto& list : lists) {
    const fs::path path = work / "list.txt";
    std::ofstream(path, std::ios::binary) << list.text;
    for (int round = 1; round <= 2; ++round) {
      const bench::AnsweredRun measure = preview(invoke, root, path, work);
      const double peak = budget.measure(measure.run);
      std::printf("%-36s round %d: %7zu bytes listed, peak %7.1f MB, answer %7.1f MB, %.2f s\n", list.name,
                  round, list.text.size(), peak, static_cast<double>(measure.answer_bytes) / 1e6,
                  measure.run.seconds);
      std::fflush(stdout);
    }
    fs::remove(path);
  }
  return budget.verdict();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: " << argv[0] << " [MEDIA-ROOT]\n";
    return 2;
  }
  return bench::run_bench_in_work_folder("preview_memory_bench", "vaskel-memory-bench", [&](const fs::path& work) {
    const bool kept = argc == 2;
    const fs::path root = kept ? fs::path(argv[1]) : work / "drive";
    if (!kept || !library::locate_library_database(root)) {
      const auto started = std::chrono::steady_clock::now();
      if (auto made = make_library(root); !made) throw std::runtime_error(made.error().message);
      std::printf("made the library in %.1f s\n",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    return run(root, work);
  });
}
