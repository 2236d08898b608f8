/*
 * Prints through the view, so stream width and fill apply.
 */
#include "library/track_text.hpp"

#include <ostream>

namespace vaskel::library {

std::ostream& operator<<(std::ostream& out, const TrackText& text) { return out << text.view(); }

}  // namespace vaskel::library
