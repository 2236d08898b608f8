// The matcher on a generated library of 100,000 tracks and track lists of
// 2,000 lines: (a) a typical list, nine lines in ten exact; (b) every line
// misspelt, with an artist; (c) every line misspelt, without an artist;
// (d) mixed forms (accents, feat., versions, typos, reversed, junk) of
// which most lines end ambiguous or find nothing.
// Prints the product's matcher on all cores and on one beside the plain
// reference matcher, which is timed on the first lines of each list (it
// needs minutes to hours for a whole one) and whose rows those lines must
// reproduce; the peak resident memory of each run; and the share of rows
// that end ambiguous or find nothing. Case (a) is the anchor of the others.
//
//   matcher_bench [--reference-lines=N | --full-reference | --no-reference] [--cases=abcd]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/json.hpp"
#include "common/worker_threads.hpp"
#include "matching/matcher.hpp"
#include "support/match_corpus.hpp"
#include "support/process_memory.hpp"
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

std::string first_lines(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < count && end != std::string::npos; ++i) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return end == std::string::npos ? text : text.substr(0, end);
}

// CPU seconds of the whole process so far, every thread's.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timed {
  double seconds = 0;
  double cpu = 0;  // CPU seconds, every thread's
  double peak = 0;
  std::string rows;  // serialised, or the error
  double unsure = 0;  // the share of rows ambiguous or not found
};

double unsure_share(const std::vector<matching::PreviewLine>& rows) {
  const auto unsure = std::count_if(rows.begin(), rows.end(), [](const matching::PreviewLine& row) {
    return row.status == matching::LineStatus::Ambiguous || row.status == matching::LineStatus::NotFound;
  });
  return rows.empty() ? 0.0 : static_cast<double>(unsure) / static_cast<double>(rows.size());
}

template <class Run>
Timed timed(Run run) {
  bench::reset_peak();
  const auto start = Clock::now();
  const double cpu_start = cpu_seconds();
  const Result<std::vector<matching::PreviewLine>> rows = run();
  Timed result;
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.cpu = cpu_seconds() - cpu_start;
  result.peak = bench::peak_mib();
  if (rows) {
    matching::append_rows_json(result.rows, *rows);
  } else {
    result.rows = "error: " + rows.error().message;
  }
  if (rows) result.unsure = unsure_share(*rows);
  return result;
}

const ProgressSink kNoReports = [](ProgressStage, std::uint64_t, std::uint64_t) {};

}  // namespace

int main(int argc, char** argv) {
  std::size_t reference_lines = 0;
  bool full_reference = false;
  bool no_reference = false;
  std::string letters = "abcd";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--reference-lines=", 18) == 0) reference_lines = std::stoul(argv[i] + 18);
    else if (std::strcmp(argv[i], "--full-reference") == 0) full_reference = true;
    else if (std::strcmp(argv[i], "--no-reference") == 0) no_reference = true;
    else if (std::strncmp(argv[i], "--cases=", 8) == 0) letters = argv[i] + 8;
    else {
      std::fprintf(stderr, "usage: %s [--reference-lines=N | --full-reference | --no-reference] [--cases=abcd]\n",
                   argv[0]);
      return 2;
    }
  }

  testing::CatalogShape shape;
  shape.tracks = kTracks;
  shape.artists = 30000;
  shape.title_words = 8000;
  shape.artist_words = 25000;
  shape.odd_texts = false;
  bench::reset_peak();
  const auto generated = Clock::now();
  const std::vector<library::CatalogTrack> catalog = testing::generate_catalog(20240611, shape);
  std::printf("catalog: %zu tracks generated in %.1f s, resident %.0f MiB\n", catalog.size(),
              std::chrono::duration<double>(Clock::now() - generated).count(), bench::peak_mib());
  const std::size_t cores = usable_cores();

  const Case cases[] = {
      {"(a) typical: 90 % exact", {0.9, 0.1, 0, 0, 0}, 200},
      {"(b) all fuzzy, with artist", {0, 1, 0, 0, 0}, 20},
      {"(c) all fuzzy, no artist", {0, 0, 1, 0, 0}, 3},
      {"(d) mostly unsure, mixed", testing::mostly_unsure_lines(), 20},
  };
  std::printf("\n%-28s %12s %10s %12s %22s %16s %10s %8s\n", "case", "fast, all", "CPU", "fast, 1",
              "reference (lines)", "reference est.", "peak MiB", "unsure");
  for (const Case& c : cases) {
    if (letters.find(c.name[1]) == std::string::npos) continue;
    const std::string text = testing::generate_track_list(7, catalog, kLines, c.mix);
    const Timed fast = timed([&] {
      return matching::detail::match_track_list_on(cores, catalog, text, {}, {}, kNoReports);
    });
    const Timed single = timed([&] {
      return matching::detail::match_track_list_on(1, catalog, text, {}, {}, kNoReports);
    });
    const std::size_t sample = no_reference     ? 0
                               : full_reference ? kLines
                               : reference_lines ? reference_lines
                                                 : c.reference_lines;
    const std::string sample_text = first_lines(text, sample);
    Timed reference, fast_sample;
    if (sample > 0) {
      reference = timed([&] { return testing::reference_match_track_list(catalog, sample_text, {}, {}, kNoReports); });
      fast_sample = timed([&] {
        return matching::detail::match_track_list_on(cores, catalog, sample_text, {}, {}, kNoReports);
      });
    }
    const bool same = reference.rows == fast_sample.rows && fast.rows == single.rows;
    const double estimate =
        sample > 0 ? reference.seconds * static_cast<double>(kLines) / static_cast<double>(sample) : 0.0;
    char measured[64] = "-";
    if (sample > 0) std::snprintf(measured, sizeof measured, "%.2f s (%zu)", reference.seconds, sample);
    std::printf("%-28s %10.2f s %8.2f s %10.2f s %22s %14.0f s %10.0f %7.0f%%%s\n", c.name, fast.seconds, fast.cpu,
                single.seconds, measured, estimate, std::max(fast.peak, single.peak), 100 * fast.unsure,
                same ? "" : "  ROWS DIFFER");
    std::fflush(stdout);
  }
  std::printf("\nfast, all: %zu threads; CPU: their CPU time. Peak: resident set during the fast runs, catalog included.\n"
              "reference est.: its time on the first lines, scaled to %zu lines.\n"
              "unsure: rows that end ambiguous or find nothing.\n",
              cores, kLines);
  return 0;
}
