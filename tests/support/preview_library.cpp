/*
 * Fills an Engine library with tracks, their audio files and one script file, closes it, then
 * writes the list to be matched against it. Tracks go in while the library is open, and the ids
 * the tests need are kept from the calls that add them.
 */
#include "support/preview_library.hpp"

#include "support/audio_files.hpp"

namespace vaskel::testing {

namespace fs = std::filesystem;

PreviewLibrary make_preview_library(EngineSchema schema) {
  PreviewLibrary made{std::make_unique<EngineLibrary>(schema)};
  EngineLibrary& library = *made.library;
  // Writes the audio and then adds the record that points to it; the path and filename of the
  // given spec are overwritten.
  const auto local = [&](TrackSpec spec, const std::string& file, const std::string& audio) {
    library.write_file(fs::path("Music") / file, audio);
    spec.path = "../Music/" + file;
    spec.filename = file;
    return library.add_track(spec);
  };
  const std::string plain = mp3_file(id3v2_tag({}));
  made.one_more_time = local({.title = "One More Time", .artist = "Daft Punk"}, "one.mp3",
                             mp3_file(id3v2_tag({{"SOUNDSWITCH_ID", std::string(kPresentScriptUuid)}})));
  made.aerodynamic = local({.title = "Aerodynamic", .artist = "Daft Punk"}, "aero.mp3", plain);
  made.porcelain_a = local({.title = "Porcelain", .artist = "Moby"}, "porcelain-a.mp3", plain);
  made.porcelain_b = local({.title = "Porcelain", .artist = "Moby"}, "porcelain-b.mp3",
                           mp3_file(id3v2_tag({{"SOUNDSWITCH_ID", std::string(kMissingScriptUuid)}})));
  library.add_track({.title = "Song", .artist = "Streamed", .path = "streaming/1",
                     .streaming_source = "tidal", .is_available = 0});
  // The file exists and the flag alone rules the track out, so it must not appear as a third
  // Porcelain. The next record is the reverse: its file is never written.
  local({.title = "Porcelain", .artist = "Moby", .is_available = 0}, "porcelain-off.mp3", plain);
  library.add_track({.title = "Gone", .artist = "Ghost", .path = "../Music/gone.mp3"});
  library.write_file(fs::path("SoundSwitch") / (std::string(kPresentScriptUuid) + ".ssfile"), "script");
  // No track may be added from here on; the list is a plain file and can still be written.
  library.close();

  made.list = library.write_file("lists/my set.txt",
                                 "Daft Punk - One More Time\n"
                                 "\n"
                                 "Daft Punk - One More Time\n"
                                 "Aerodynamic\r\n"
                                 "Nobody - Nothing Here\n"
                                 "???\n"
                                 "Moby - Porcelain\n"
                                 "Streamed - Song\n");
  return made;
}

}  // namespace vaskel::testing
