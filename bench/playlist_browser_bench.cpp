// How long the library view waits for its two reads on a large real-schema
// library: the playlist sidebar (every playlist with its available-entry
// count) and the track table of one long playlist.
//
//   playlist_browser_bench [MEDIA-ROOT]
//
// Without a media root a library of 100,000 tracks, 5,000 playlists and
// 300,000 entries, one playlist holding 2,000 of them, is made in a
// temporary folder first (and removed after). The sidebar, answer JSON
// included, is timed beside its anchor in the same run: the sqlite3 shell
// running the plain statement that asks for every entry whether its track
// is available (runs alternate, medians compared; the goal is at most 0.4
// of the anchor).
// The playlist with the most entries is then read against its budget.
// Exits 1 when a read fails or the sidebar misses its goal.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "library/locations.hpp"
#include "library/playlist_browser.hpp"
#include "library/playlist_tracks.hpp"
#include "library/read_only.hpp"
#include "library/single_row.hpp"
#include "support/bench_process.hpp"
#include "support/reference_browser_query.hpp"
#include "support/shell_anchor.hpp"
#include "support/synthetic_library.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vaskel;
using Clock = std::chrono::steady_clock;

constexpr double kBrowserGoal = 0.4;  // of the anchor's time
constexpr int kRounds = 5;
constexpr double kTracksBudget = 0.1;  // seconds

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

// The sidebar beside the shell; false when a read fails or the goal is missed.
bool compare_browser(const fs::path& root) {
  const auto database = library::locate_library_database(root);
  if (!database) {
    std::cerr << database.error().message << '\n';
    return false;
  }
  std::vector<double> anchor;
  std::vector<double> product;
  for (int round = 1; round <= kRounds; ++round) {
    anchor.push_back(bench::time_sqlite_shell(*database, testing::kReferenceBrowserSql));
    const auto started = Clock::now();
    auto tree = library::load_playlist_browser(root);
    const std::string json = tree ? compact_json(OrderedJson(*tree)) : std::string();
    product.push_back(seconds_since(started));
    if (!tree) {
      std::cerr << tree.error().message << '\n';
      return false;
    }
    std::printf("round %d: load_playlist_browser %.3f s (%zu roots, %llu visible playlists, %zu bytes of "
                "JSON); sqlite3 shell, the plain statement: %.3f s\n",
                round, product.back(), tree->roots.size(), static_cast<unsigned long long>(tree->playlist_count),
                json.size(), anchor.back());
  }
  const double ratio = bench::median(product) / bench::median(anchor);
  const bool met = ratio <= kBrowserGoal;
  std::printf("load_playlist_browser median %.3f s beside the sqlite3 shell's plain statement %.3f s: "
              "%.2fx, %s the goal of %.1fx\n",
              bench::median(product), bench::median(anchor), ratio, met ? "within" : "OVER", kBrowserGoal);
  return met;
}

int run(const fs::path& root) {
  bool browser_met = false;
  try {
    browser_met = compare_browser(root);
  } catch (const std::exception& failure) {
    std::cerr << "sqlite3 shell: " << failure.what() << '\n';
    return 1;
  }
  std::fflush(stdout);

  const auto longest = longest_playlist(root);
  if (!longest) {
    std::cerr << longest.error().message << '\n';
    return 1;
  }
  const auto [playlist, entries] = *longest;
  for (int round = 1; round <= 3; ++round) {
    const auto started = Clock::now();
    auto tracks = library::load_playlist_tracks(root, playlist);
    std::string json;
    if (tracks) append_json_array(json, std::span<const library::PlaylistTrack>(*tracks));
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
  return browser_met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::prepare_bench_process()) return 2;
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
