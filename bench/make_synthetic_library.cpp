// Makes a large real-schema library for benchmarks and manual runs:
//
//   vaskel-make-synthetic-library [--files] [--few-artists] MEDIA-ROOT [TRACKS PLAYLISTS ENTRIES [LONGEST]]
//
// writes MEDIA-ROOT/Engine Library/Database2/m.db (100,000 tracks, 5,000
// playlists and 300,000 entries, LONGEST = 2,000 of them in one playlist,
// unless told otherwise); with --files also the tracks' files, stem files
// and hot cues; with --few-artists about 115 tracks per artist, every file
// in one Music folder.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "support/synthetic_library.hpp"

int main(int argc, char** argv) {
  using namespace vaskel;
  bench::SyntheticLibrarySize size;
  int first = 1;
  if (argc > first && std::string_view(argv[first]) == "--files") {
    size.track_files = true;
    size.hot_cues = true;
    ++first;
  }
  if (argc > first && std::string_view(argv[first]) == "--few-artists") {
    size.few_artists = true;
    ++first;
  }
  const int rest = argc - first;
  if (rest != 1 && rest != 4 && rest != 5) {
    std::cerr << "usage: vaskel-make-synthetic-library [--files] [--few-artists] MEDIA-ROOT "
                 "[TRACKS PLAYLISTS ENTRIES [LONGEST]]\n";
    return 2;
  }
  if (rest >= 4) {
    size.tracks = std::atoll(argv[first + 1]);
    size.playlists = std::atoll(argv[first + 2]);
    size.entries = std::atoll(argv[first + 3]);
  }
  if (rest == 5) size.longest_playlist = std::atoll(argv[first + 4]);
  auto made = bench::make_synthetic_library(argv[first], size);
  if (!made) {
    std::cerr << made.error().message << '\n';
    return 1;
  }
  std::cout << made->string() << '\n';
  return 0;
}
