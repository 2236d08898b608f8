// A small library of the real 3.0.2 schema with real (tiny) audio files,
// and a TXT list whose lines meet every outcome of an import preview: the
// fixture of the preview's tests, in-process and through the tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "support/engine_library.hpp"

namespace vaskel::testing {

struct PreviewLibrary {
  std::unique_ptr<EngineLibrary> library;  // closed: no connection is open on it
  std::filesystem::path list;              // "my set.txt", outside the library

  // Track.id of the tracks the list meets.
  std::int64_t one_more_time = 0;  // tagged with a lighting script that is on the drive
  std::int64_t aerodynamic = 0;
  std::int64_t porcelain_a = 0;    // two tracks of equal artist and title;
  std::int64_t porcelain_b = 0;    // b is tagged with a script that is missing
};

// The lines of the list and what becomes of them:
//   1 "Daft Punk - One More Time"   matched
//   2 blank                         no row
//   3 "Daft Punk - One More Time"   duplicate of line 1
//   4 "Aerodynamic"                 ambiguous: no artist given
//   5 "Nobody - Nothing Here"       notFound
//   6 "???"                         invalid
//   7 "Moby - Porcelain"            matched, with both Porcelain tracks
//   8 "Streamed - Song"             notFound: its only track is a streaming one
// The library holds 7 track records: 4 eligible, 1 streaming, 2 unavailable
// (one not marked available, one whose file is missing).
PreviewLibrary make_preview_library(EngineSchema schema = EngineSchema::V3_0_2);

inline constexpr std::uint64_t kPreviewListRows = 7;
inline constexpr std::string_view kPresentScriptUuid = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
inline constexpr std::string_view kMissingScriptUuid = "9f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f";

}  // namespace vaskel::testing
