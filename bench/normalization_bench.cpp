// The normal forms of a hostile line: one letter followed by a long run of
// combining marks whose classes alternate (above, below), which canonical
// reordering must sort as one unit. Prints normalize_text, title_core and
// the matcher on a list of that one line, beside ICU's NFKD in the same
// run: of a run of as many marks of one class (nothing to reorder), and of
// shorter alternating runs, whose growth shows what reordering them costs.
//
//   normalization_bench [--marks=N]   (default 200,000)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "matching/matcher.hpp"
#include "matching/text_normalization.hpp"
#include "support/match_corpus.hpp"

namespace {

using namespace vaskel;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kAbove = "\u0301";  // combining class 230
constexpr std::string_view kBelow = "\u0316";  // combining class 220

std::string marked_title(std::size_t marks, bool alternating) {
  std::string text = "S";
  for (std::size_t i = 0; i < marks; ++i) text += alternating && i % 2 == 1 ? kBelow : kAbove;
  return text + "ong (Radio Edit)";
}

template <class Work>
double seconds_of(Work work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double icu_nfkd_seconds(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
  return seconds_of([&] {
    const icu::UnicodeString decomposed = nfkd->normalize(source, status);
    if (U_FAILURE(status) || decomposed.isEmpty()) std::fprintf(stderr, "ICU normalisation failed\n");
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t marks = 200000;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--marks=", 8) == 0) {
      marks = std::stoul(argv[i] + 8);
    } else {
      std::fprintf(stderr, "usage: %s [--marks=N]\n", argv[0]);
      return 2;
    }
  }
  const std::string title = marked_title(marks, true);
  std::printf("a title of one letter, %zu combining marks of alternating classes and \"ong (Radio Edit)\" "
              "(%zu bytes)\n\n",
              marks, title.size());

  std::string normal, core;
  const double normalize_seconds = seconds_of([&] { normal = matching::normalize_text(title); });
  const double core_seconds = seconds_of([&] { core = matching::title_core(title); });
  testing::CatalogShape shape;
  shape.tracks = 1000;
  const std::vector<library::CatalogTrack> catalog = testing::generate_catalog(1, shape);
  std::size_t rows = 0;
  // Misspelt on purpose: the line reaches the fuzzy search over the catalog.
  const std::string list = "Artist - " + marked_title(marks, true) + "s\n" + title + "\n";
  const double match_seconds = seconds_of([&] {
    const auto matched = matching::match_track_list(catalog, list, {}, {}, [](ProgressStage, std::uint64_t, std::uint64_t) {});
    rows = matched ? matched->size() : 0;
  });
  std::printf("%-58s %9.3f s  (\"%s\")\n", "normalize_text", normalize_seconds, normal.c_str());
  std::printf("%-58s %9.3f s  (\"%s\")\n", "title_core", core_seconds, core.c_str());
  std::printf("%-58s %9.3f s  (%zu rows)\n", "match_track_list, 2 such lines, 1,000 tracks", match_seconds, rows);

  std::printf("\nanchors, same run: ICU NFKD of the whole text\n");
  const double one_class = icu_nfkd_seconds(marked_title(marks, false));
  std::printf("%-58s %9.3f s\n", (std::to_string(marks) + " marks of one class").c_str(), one_class);
  for (const std::size_t shorter : {marks / 20, marks / 10}) {
    const double alternating = icu_nfkd_seconds(marked_title(shorter, true));
    std::printf("%-58s %9.3f s\n", (std::to_string(shorter) + " marks of alternating classes").c_str(), alternating);
  }
  std::printf("(twice the marks of alternating classes take ICU about four times as long)\n");
  return 0;
}
