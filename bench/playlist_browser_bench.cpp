// How long the library view waits for its two reads on a large real-schema
// library: the playlist sidebar (every playlist with its available-entry
// count) and the track table of one long playlist.
//
//   playlist_browser_bench [MEDIA-ROOT]
//
// Without a media root a library of 100,000 tracks, 5,000 playlists and
// 300,000 entries, one playlist holding 2,000 of them, is made in a
// temporary folder first (and removed after). The playlist with the most
// entries is read. Prints the time of three runs of each read, answer JSON
// included, against its budget; exits 1 when a read fails.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "library/locations.hpp"
#include "library/playlist_browser.hpp"
#include "library/playlist_tracks.hpp"
#include "library/read_only.hpp"
#include "library/single_row.hpp"
#include "library/sqlite_setup.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;
using Clock = std::chrono::steady_clock;

constexpr double kBrowserBudget = 2.0;  // seconds
constexpr double kTracksBudget = 0.1;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* verdict(double seconds, double budget) { return seconds < budget ? "within" : "OVER"; }

// The playlist with the most entries, and how many it has.
Result<std::pair<std::int64_t, std::int64_t>> longest_playlist(const fs::path& root) {
  auto database = library::locate_library_database(root);
  if (!database) return std::move(database).error();
  auto connection = library::open_read_only(*database);
  if (!connection) return std::move(connection).error();
  auto id = library::query_integer(
      *connection, "SELECT listId FROM PlaylistEntity GROUP BY listId ORDER BY COUNT(*) DESC LIMIT 1");
  if (!id) return std::move(id).error();
  auto statement = library::Statement::prepare(*connection,
                                               "SELECT COUNT(*) FROM PlaylistEntity WHERE listId = ?1");
  if (!statement) return std::move(statement).error();
  auto count = library::query_row_integer_by_id(*statement, *id);
  if (!count) return std::move(count).error();
  return std::pair{*id, *count};
}

int run(const fs::path& root) {
  for (int round = 1; round <= 3; ++round) {
    const auto started = Clock::now();
    auto tree = library::load_playlist_browser(root);
    const std::string json = tree ? compact_json(OrderedJson(*tree)) : std::string();
    const double elapsed = seconds_since(started);
    if (!tree) {
      std::cerr << tree.error().message << '\n';
      return 1;
    }
    std::printf("load_playlist_browser run %d: %.3f s, %s the %.1f s budget (%zu roots, %llu "
                "visible playlists, %zu bytes of JSON)\n",
                round, elapsed, verdict(elapsed, kBrowserBudget), kBrowserBudget, tree->roots.size(),
                static_cast<unsigned long long>(tree->playlist_count), json.size());
  }

  const auto longest = longest_playlist(root);
  if (!longest) {
    std::cerr << longest.error().message << '\n';
    return 1;
  }
  const auto [playlist, entries] = *longest;
  for (int round = 1; round <= 3; ++round) {
    const auto started = Clock::now();
    auto tracks = library::load_playlist_tracks(root, playlist);
    const std::string json = tracks ? compact_json(OrderedJson(*tracks)) : std::string();
    const double elapsed = seconds_since(started);
    if (!tracks) {
      std::cerr << tracks.error().message << '\n';
      return 1;
    }
    std::printf("load_playlist_tracks run %d: %.1f ms, %s the %.0f ms budget (playlist %lld: %lld "
                "entries, %zu listed, %zu bytes of JSON)\n",
                round, elapsed * 1000, verdict(elapsed, kTracksBudget), kTracksBudget * 1000,
                static_cast<long long>(playlist), static_cast<long long>(entries), tracks->size(),
                json.size());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto configured = library::disable_sqlite_uri_names(); !configured) {
    std::cerr << configured.error().message << '\n';
    return 2;
  }
  if (argc > 1) return run(argv[1]);

  std::string pattern = (fs::temp_directory_path() / "vaskel-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  const fs::path root = pattern;
  const auto started = Clock::now();
  auto made = bench::make_synthetic_library(root, bench::SyntheticLibrarySize{});
  int status = 1;
  if (made) {
    std::printf("generated %s in %.2f s (%.1f MB)\n", made->string().c_str(), seconds_since(started),
                static_cast<double>(fs::file_size(*made)) / 1e6);
    status = run(root);
  } else {
    std::cerr << made.error().message << '\n';
  }
  fs::remove_all(root);
  return status;
}
