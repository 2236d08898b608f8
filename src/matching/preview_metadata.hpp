// The last stage of an import preview: the lighting-data flags of every
// track that the rows show, read from the tracks' files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/progress_sink.hpp"
#include "common/result.hpp"
#include "library/catalog_metadata.hpp"
#include "library/connection.hpp"
#include "matching/match_records.hpp"

namespace vaskel::matching {

// The distinct path texts among the rows' matched tracks and candidates (an
// empty text counts as one), in the order the rows show them first; the
// rows' catalog copies are not counted.
std::vector<std::string> preview_paths(std::span<const PreviewLine> rows);

// Sets soundSwitch and soundSwitchAvailable of each row's matched track and
// candidates, reading each distinct path text once (the catalog's resolved
// files, when given, spare resolving it again), and copies the flags into
// the row's planned track and candidate catalog tracks where their path was
// read; nothing else of the rows changes. Reports ("metadata", 0, total),
// one report after each newly read path text, and ("metadata", read, total)
// at the end.
//
// Returns the number of path texts read, or one of the messages of
// CatalogMetadata::start, the rows then unchanged.
Result<std::uint64_t> attach_catalog_metadata(const library::Connection& connection,
                                              std::vector<PreviewLine>& rows,
                                              const library::ResolvedFiles* resolved_files,
                                              const ProgressSink& progress);

}  // namespace vaskel::matching
