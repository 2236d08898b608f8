// vaskel-make-fixture-library: a small Engine DJ library for the page's
// browser tests, built by the same fixture builder as the native tests
// (real Engine DJ schemas, rows added the way Engine DJ adds them).
//
//   vaskel-make-fixture-library MEDIA-ROOT < SPEC.json
//
// MEDIA-ROOT must not exist yet; it becomes the folder that holds
// "Engine Library". The spec:
//
//   {
//     "schema": "3.0.2" | "3.0.1" | "2.21.2" | "minimal",
//     "tracks": [{"title", "artist", "album", "length", "available",
//                 "audio"}, ...],
//     "playlists": [{"title", "tracks": [track numbers from 1],
//                    "persisted", "children": [...]}, ...],
//     "files": {"path below MEDIA-ROOT": "content", ...},
//     "mainDatabase": false
//   }
//
// Every key is optional. Track number n is the n-th track of "tracks"; its
// path is "../Music/n.mp3", and "audio": true puts a small real MP3 file
// there, so that the track counts as on the drive.
// Playlists are appended in the order given, each child after its parent.
// "mainDatabase": false leaves only a history database in Database2.
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "support/audio_files.hpp"
#include "support/engine_library.hpp"
#include "support/fixture_files.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vaskel::testing::EngineLibrary;
using vaskel::testing::EngineSchema;
using vaskel::testing::TrackSpec;

EngineSchema schema_named(const std::string& name) {
  if (name == "minimal") return EngineSchema::Minimal;
  if (name == "3.0.2") return EngineSchema::V3_0_2;
  if (name == "3.0.1") return EngineSchema::V3_0_1;
  if (name == "2.21.2") return EngineSchema::V2_21_2;
  throw std::runtime_error("unknown schema " + name);
}

// The member `key`, or an empty value when there is none.
const json& member(const json& object, const char* key) {
  static const json kNone;
  const auto found = object.find(key);
  return found == object.end() ? kNone : *found;
}

template <class T>
std::optional<T> optional_field(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  return found->get<T>();
}

std::vector<std::int64_t> add_tracks(EngineLibrary& library, const json& tracks) {
  std::vector<std::int64_t> ids;
  for (const json& track : tracks) {
    TrackSpec spec;
    spec.title = optional_field<std::string>(track, "title");
    spec.artist = optional_field<std::string>(track, "artist");
    spec.album = optional_field<std::string>(track, "album");
    spec.length = optional_field<std::int64_t>(track, "length");
    spec.filename = spec.title ? std::optional(*spec.title + ".mp3") : std::nullopt;
    const std::string file = std::to_string(ids.size() + 1) + ".mp3";
    spec.path = "../Music/" + file;
    spec.is_available = track.value("available", true) ? 1 : 0;
    if (track.value("audio", false)) {
      library.write_file(fs::path("Music") / file, vaskel::testing::mp3_file(vaskel::testing::id3v2_tag({})));
    }
    ids.push_back(library.add_track(spec));
  }
  return ids;
}

void add_playlists(EngineLibrary& library, const json& playlists, std::int64_t parent,
                   const std::vector<std::int64_t>& track_ids) {
  for (const json& playlist : playlists) {
    const std::int64_t id = library.add_playlist(playlist.value("title", std::string()), parent,
                                                 playlist.value("persisted", true));
    std::vector<std::int64_t> entries;
    for (const json& number : member(playlist, "tracks")) {
      entries.push_back(track_ids.at(number.get<std::size_t>() - 1));
    }
    library.add_entries(id, entries);
    add_playlists(library, member(playlist, "children"), id, track_ids);
  }
}

void make_library(const fs::path& destination, const json& spec) {
  EngineLibrary library(schema_named(spec.value("schema", std::string("3.0.2"))));
  // One transaction: a commit per row makes a library of thousands of
  // tracks take tens of seconds.
  library.db().exec("BEGIN");
  const auto track_ids = add_tracks(library, member(spec, "tracks"));
  add_playlists(library, member(spec, "playlists"), 0, track_ids);
  library.db().exec("COMMIT");
  library.close();
  if (!spec.value("mainDatabase", true)) {
    library.add_history_database();
    fs::remove(library.main_database());
  }
  for (const auto& [path, content] : member(spec, "files").items()) {
    library.write_file(path, content.get<std::string>());
  }
  fs::copy(library.root(), destination, fs::copy_options::recursive);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vaskel-make-fixture-library MEDIA-ROOT < SPEC.json\n";
    return 2;
  }
  const fs::path destination = argv[1];
  if (fs::exists(destination)) {
    std::cerr << destination.string() << " exists already\n";
    return 2;
  }
  try {
    make_library(destination, json::parse(std::cin));
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  std::cout << destination.string() << '\n';
  return 0;
}
