/*
 * Joins the answer as text: the scalar fields before and after the row lists are serialised as two
 * small objects, and the rows are written between them straight into one string. The sizes are
 * summed first, so that the string is reserved once.
 */
#include "playlist/creation_report.hpp"

#include <array>
#include <utility>

namespace vaskel::playlist {

std::string creation_report_json(CreatePlaylistResult result) {
  std::string head = compact_json(OrderedJson{{"playlistId", result.playlist_id},
                                              {"playlistName", result.playlist_name},
                                              {"requestedCount", result.requested_count},
                                              {"addedCount", result.added_count},
                                              {"notAddedCount", result.not_added_count},
                                              {"duplicateCount", result.duplicate_count}});
  head.pop_back();  // the closing brace: the row lists come next
  const std::string tail = compact_json(OrderedJson{{"backup", optional_json(result.backup)},
                                                    {"integrity", result.integrity}});
  // Pointers, so that the second loop can move the rows out of `result`.
  const std::array<std::pair<std::string_view, std::vector<matching::PreviewLine>*>, 3> lists = {{
      {R"(,"added":)", &result.added},
      {R"(,"notAdded":)", &result.not_added},
      {R"(,"duplicates":)", &result.duplicates},
  }};
  // Measured before any list is moved from. `head` has already lost its brace, and the comma added
  // below takes the place of the brace `tail` loses, so the two sizes need no correction.
  std::size_t size = head.size() + tail.size();
  for (const auto& [key, rows] : lists) size += key.size() + matching::rows_json_size(*rows);
  std::string text;
  text.reserve(size);
  text += head;
  for (const auto& [key, rows] : lists) {
    text += key;
    matching::append_rows_json(text, std::move(*rows));
  }
  text += ',';
  text.append(tail, 1);  // without its opening brace
  return text;
}

}  // namespace vaskel::playlist
