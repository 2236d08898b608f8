// Makes a large real-schema library for benchmarks and manual runs:
//
//   vaskel-make-synthetic-library MEDIA-ROOT [TRACKS PLAYLISTS ENTRIES]
//
// writes MEDIA-ROOT/Engine Library/Database2/m.db (100,000 tracks, 5,000
// playlists and 300,000 entries, 2,000 of them in one playlist, unless
// told otherwise).
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/synthetic_library.hpp"

int main(int argc, char** argv) {
  using namespace vaskel;
  if (argc != 2 && argc != 5) {
    std::cerr << "usage: vaskel-make-synthetic-library MEDIA-ROOT [TRACKS PLAYLISTS ENTRIES]\n";
    return 2;
  }
  bench::SyntheticLibrarySize size;
  if (argc == 5) {
    size = {std::atoll(argv[2]), std::atoll(argv[3]), std::atoll(argv[4])};
  }
  auto made = bench::make_synthetic_library(argv[1], size);
  if (!made) {
    std::cerr << made.error().message << '\n';
    return 1;
  }
  std::cout << made->string() << '\n';
  return 0;
}
