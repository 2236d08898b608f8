// Similarity scores between 0 and 1 of two raw texts (titles or artists as
// the user or the library wrote them); each normalises its inputs itself.
#pragma once

#include <string_view>

namespace vaskel::matching {

// 1 - d / max(n, m) over the normal forms, d their Levenshtein distance in
// code points; 1.0 for equal normal forms (two empty ones too), 0.0 when only
// one is empty.
double char_similarity(std::string_view a, std::string_view b);

// 2 |A n B| / (|A| + |B|) over the distinct words of the normal forms; 0.0
// when either has none.
double word_dice_similarity(std::string_view a, std::string_view b);

// The best of the character and word scores of the titles and of their cores.
double title_score(std::string_view a, std::string_view b);

// The better of the character score of the artist forms and the share of the
// shorter artist's words found in the longer one.
double artist_similarity(std::string_view a, std::string_view b);

}  // namespace vaskel::matching
