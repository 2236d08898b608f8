// How many bytes the metadata stage of an import preview reads of each
// audio file, and how long it takes, on 10,000 tagged files as taggers
// leave them: MP3 with a cover ahead of the SOUNDSWITCH_ID, FLAC, M4A and
// Ogg Vorbis with a cover after it, a quarter each, all written by
// TagLib's own writers. The anchor, measured in the same run on the same
// files, alternating with the stage, is a plain TagLib reader: each
// format's File class, tags only, their items read. The goal is at most
// 16 KB read a file.
//
//   tag_reading_bench [FILES]
//
// Bytes are the process's read bytes (/proc/self/io), which include the
// stage's helper threads; the largest single file is measured apart, on
// one thread.
#include <taglib/flacfile.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "library/catalog_metadata.hpp"
#include "library/locations.hpp"
#include "library/read_only.hpp"
#include "platform/audio_tags/taglib_tags.hpp"
#include "support/audio_files.hpp"
#include "support/invoke_runs.hpp"
#include "support/ogg_files.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kDefaultFiles = 10'000;
constexpr std::size_t kMp3CoverBytes = 200'000;
constexpr std::size_t kCoverBytes = 100'000;
constexpr double kGoalBytesPerFile = 16'000;
constexpr int kRounds = 3;

struct Corpus {
  std::vector<std::string> path_texts;  // as m.db would hold them
  std::vector<fs::path> files;
  library::ResolvedFiles resolved;
};

std::uint64_t read_bytes(const char* io_file) {
  std::ifstream io(io_file);
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  throw std::runtime_error(std::string("no rchar in ") + io_file);
}

// The n-th file's SOUNDSWITCH_ID: a UUID of its own.
std::string id_of(std::size_t n) {
  char digits[13];
  std::snprintf(digits, sizeof digits, "%012llx", static_cast<unsigned long long>(n % 0x1000000000000ULL));
  return std::string("3f2504e0-4f89-11d3-9a0c-") + digits;
}

Corpus make_corpus(const fs::path& music, std::size_t count) {
  const std::string mp3 = testing::mp3_file("");
  const std::string flac = testing::flac_file_of({});
  const std::string m4a = testing::m4a_file_of("");
  const std::string ogg = testing::ogg_vorbis_file(testing::vorbis_comment({}));
  Corpus corpus;
  for (std::size_t n = 0; n < count; ++n) {
    struct Kind {
      const char* extension;
      const std::string* bare;
      std::size_t cover;
      bool cover_first;
    };
    const Kind kinds[] = {{"mp3", &mp3, kMp3CoverBytes, true},
                          {"flac", &flac, kCoverBytes, false},
                          {"m4a", &m4a, kCoverBytes, false},
                          {"ogg", &ogg, kCoverBytes, false}};
    const Kind& kind = kinds[n % 4];
    const std::string name = "track " + std::to_string(n) + "." + kind.extension;
    const fs::path file = music / name;
    std::ofstream(file, std::ios::binary) << *kind.bare;
    testing::write_with_taglib(file, {.id = id_of(n), .picture_bytes = kind.cover, .picture_first = kind.cover_first});
    corpus.path_texts.push_back("../Music/" + name);
    corpus.files.push_back(fs::canonical(file));
    corpus.resolved.emplace(corpus.path_texts.back(), corpus.files.back().string());
  }
  return corpus;
}

// The stage as the preview runs it: every text read ahead on its helpers,
// then each looked at in order. The number of files that name a script.
std::size_t run_stage(const library::Connection& connection, const Corpus& corpus) {
  const ProgressSink sink = [](ProgressStage, std::uint64_t, std::uint64_t) {};
  auto stage = library::CatalogMetadata::start(connection, &corpus.resolved, sink, corpus.path_texts.size());
  if (!stage) throw std::runtime_error(stage.error().message);
  stage->read_ahead(corpus.path_texts);
  std::size_t named = 0;
  for (const std::string& text : corpus.path_texts) named += stage->resolve_track_metadata(text).sound_switch;
  stage->finish();
  return named;
}

// A plain TagLib reader: the file's tags with their items, by extension.
std::size_t run_taglib(const Corpus& corpus) {
  std::size_t items = 0;
  for (const fs::path& file : corpus.files) {
    const std::string extension = file.extension().string();
    if (extension == ".mp3") {
      TagLib::MPEG::File mpeg(file.c_str(), false);
      items += mpeg.properties().size();
    } else if (extension == ".flac") {
      TagLib::FLAC::File flac(file.c_str(), false);
      items += flac.properties().size();
    } else if (extension == ".m4a") {
      TagLib::MP4::File mp4(file.c_str(), false);
      items += mp4.tag()->itemMap().size();
    } else {
      TagLib::Ogg::Vorbis::File vorbis(file.c_str(), false);
      items += vorbis.properties().size();
    }
  }
  return items;
}

struct Measured {
  double seconds = 0;
  double bytes_per_file = 0;
};

template <class Body>
Measured measure(const Corpus& corpus, Body body) {
  const std::uint64_t before = read_bytes("/proc/self/io");
  const auto started = Clock::now();
  body();
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  const auto bytes = static_cast<double>(read_bytes("/proc/self/io") - before);
  return {seconds, bytes / static_cast<double>(corpus.files.size())};
}

// The most that one file costs the reader, each read on this thread.
std::uint64_t largest_file_read(const Corpus& corpus) {
  const library::SoundSwitchIndex index;
  std::uint64_t largest = 0;
  for (const fs::path& file : corpus.files) {
    const std::uint64_t before = read_bytes("/proc/thread-self/io");
    library::read_soundswitch_id_tag(index, file);
    largest = std::max(largest, read_bytes("/proc/thread-self/io") - before);
  }
  return largest;
}

int run(const fs::path& work, std::size_t count) {
  const fs::path root = work / "drive";
  if (const auto made = bench::make_one_track_library(root, "A", "B"); !made) {
    std::cerr << made.error().message << '\n';
    return 1;
  }
  const auto database = library::locate_library_database(root);
  if (!database) {
    std::cerr << database.error().message << '\n';
    return 1;
  }
  auto connection = library::open_read_only(*database);
  if (!connection) {
    std::cerr << connection.error().message << '\n';
    return 1;
  }
  const fs::path music = root / "Music";
  fs::create_directories(music);
  std::printf("writing %zu files with TagLib...\n", count);
  std::fflush(stdout);
  const Corpus corpus = make_corpus(music, count);

  std::ifstream loadavg("/proc/loadavg");
  std::string load1, load5, load15;
  loadavg >> load1 >> load5 >> load15;
  std::printf("load average %s %s %s on %u cores\n", load1.c_str(), load5.c_str(), load15.c_str(),
              std::thread::hardware_concurrency());
  std::vector<Measured> stage_runs;
  std::vector<Measured> taglib_runs;
  for (int round = 1; round <= kRounds; ++round) {
    std::size_t named = 0;
    std::size_t items = 0;
    taglib_runs.push_back(measure(corpus, [&] { items = run_taglib(corpus); }));
    stage_runs.push_back(measure(corpus, [&] { named = run_stage(*connection, corpus); }));
    std::printf("round %d: TagLib %.3f s, %.0f B a file (%zu items); metadata stage %.3f s, %.0f B a file "
                "(%zu of %zu files name a script)\n",
                round, taglib_runs.back().seconds, taglib_runs.back().bytes_per_file, items,
                stage_runs.back().seconds, stage_runs.back().bytes_per_file, named, count);
    std::fflush(stdout);
  }
  const auto median_of = [](std::vector<Measured> runs, double Measured::*field) {
    std::sort(runs.begin(), runs.end(), [&](const Measured& a, const Measured& b) { return a.*field < b.*field; });
    return runs[runs.size() / 2].*field;
  };
  const double stage_bytes = median_of(stage_runs, &Measured::bytes_per_file);
  const double stage_seconds = median_of(stage_runs, &Measured::seconds);
  const double taglib_bytes = median_of(taglib_runs, &Measured::bytes_per_file);
  const double taglib_seconds = median_of(taglib_runs, &Measured::seconds);
  const std::uint64_t largest = largest_file_read(corpus);
  std::printf("median: metadata stage %.0f B a file in %.3f s beside TagLib's %.0f B a file in %.3f s "
              "(%.3fx the bytes, %.2fx the time); the largest single file %llu B\n",
              stage_bytes, stage_seconds, taglib_bytes, taglib_seconds, stage_bytes / taglib_bytes,
              stage_seconds / taglib_seconds, static_cast<unsigned long long>(largest));
  const bool met = stage_bytes <= kGoalBytesPerFile && static_cast<double>(largest) <= kGoalBytesPerFile;
  std::printf("%s: at most %.0f B read a file\n", met ? "PASS" : "FAIL", kGoalBytesPerFile);
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::stoul(argv[1]) : kDefaultFiles;
  return bench::run_bench_in_work_folder("tag_reading_bench", "vaskel-tag-bench",
                                         [&](const fs::path& work) { return run(work, count); });
}
