// The matcher on a generated library of 100,000 tracks and track lists of
// 2,000 lines: (a) a typical list, nine lines in ten exact; (b) every line
// misspelt, with an artist; (c) every line misspelt, without an artist.
// Prints the product's matcher on all cores and on one beside the plain
// reference matcher, which is timed on the first lines of each list (it
// needs minutes to hours for a whole one) and whose rows those lines must
// reproduce; and the peak resident memory of each run.
//
//   matcher_bench [--reference-lines=N] [--full-reference]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "common/json.hpp"
#include "matching/matcher.hpp"
#include "support/match_corpus.hpp"
#include "support/reference_matcher.hpp"

namespace {

using namespace vaskel;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kTracks = 100000;
constexpr std::size_t kLines = 2000;

struct Case {
  const char* name;
  testing::LineMix mix;
  std::size_t reference_lines;  // by default
};

// The process's peak resident set since the last reset, in MiB.
double peak_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string first_lines(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < count && end != std::string::npos; ++i) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return end == std::string::npos ? text : text.substr(0, end);
}

struct Timed {
  double seconds = 0;
  double peak = 0;
  std::string rows;  // serialised, or the error
};

template <class Run>
Timed timed(Run run) {
  reset_peak();
  const auto start = Clock::now();
  const Result<std::vector<matching::PreviewLine>> rows = run();
  Timed result;
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.peak = peak_mib();
  result.rows = rows ? compact_json(OrderedJson(*rows)) : "error: " + rows.error().message;
  return result;
}

const ProgressSink kNoReports = [](ProgressStage, std::uint64_t, std::uint64_t) {};

}  // namespace

int main(int argc, char** argv) {
  std::size_t reference_lines = 0;
  bool full_reference = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--reference-lines=", 18) == 0) reference_lines = std::stoul(argv[i] + 18);
    else if (std::strcmp(argv[i], "--full-reference") == 0) full_reference = true;
    else {
      std::fprintf(stderr, "usage: %s [--reference-lines=N] [--full-reference]\n", argv[0]);
      return 2;
    }
  }

  testing::CatalogShape shape;
  shape.tracks = kTracks;
  shape.artists = 30000;
  shape.title_words = 8000;
  shape.artist_words = 25000;
  shape.odd_texts = false;
  reset_peak();
  const auto generated = Clock::now();
  const std::vector<library::CatalogTrack> catalog = testing::generate_catalog(20240611, shape);
  std::printf("catalog: %zu tracks generated in %.1f s, resident %.0f MiB\n", catalog.size(),
              std::chrono::duration<double>(Clock::now() - generated).count(), peak_mib());
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());

  const Case cases[] = {
      {"(a) typical: 90 % exact", {0.9, 0.1, 0, 0, 0}, 200},
      {"(b) all fuzzy, with artist", {0, 1, 0, 0, 0}, 20},
      {"(c) all fuzzy, no artist", {0, 0, 1, 0, 0}, 3},
  };
  std::printf("\n%-28s %12s %12s %22s %16s %10s\n", "case", "fast, all", "fast, 1", "reference (lines)",
              "reference est.", "peak MiB");
  for (const Case& c : cases) {
    const std::string text = testing::generate_track_list(7, catalog, kLines, c.mix);
    const Timed fast = timed([&] {
      return matching::detail::match_track_list_on(cores, catalog, text, {}, {}, kNoReports);
    });
    const Timed single = timed([&] {
      return matching::detail::match_track_list_on(1, catalog, text, {}, {}, kNoReports);
    });
    const std::size_t sample = full_reference ? kLines : reference_lines ? reference_lines : c.reference_lines;
    const std::string sample_text = first_lines(text, sample);
    const Timed reference = timed([&] {
      return testing::reference_match_track_list(catalog, sample_text, {}, {}, kNoReports);
    });
    const Timed fast_sample = timed([&] {
      return matching::detail::match_track_list_on(cores, catalog, sample_text, {}, {}, kNoReports);
    });
    const bool same = reference.rows == fast_sample.rows && fast.rows == single.rows;
    const double estimate = reference.seconds * static_cast<double>(kLines) / static_cast<double>(sample);
    char measured[64];
    std::snprintf(measured, sizeof measured, "%.2f s (%zu)", reference.seconds, sample);
    std::printf("%-28s %10.2f s %10.2f s %22s %14.0f s %10.0f%s\n", c.name, fast.seconds, single.seconds,
                measured, estimate, std::max(fast.peak, single.peak), same ? "" : "  ROWS DIFFER");
    std::fflush(stdout);
  }
  std::printf("\nfast, all: %zu threads. Peak: resident set during the fast runs, catalog included.\n"
              "reference est.: its time on the first lines, scaled to %zu lines.\n",
              cores, kLines);
  return 0;
}
