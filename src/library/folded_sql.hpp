// The text by which an object's definition in a library's schema is
// compared with Engine DJ's own: Engine's releases of one schema write the
// same statements with different spacing, tabs and line breaks.
#pragma once

#include <string>
#include <string_view>

namespace vaskel::library {

// `sql` with every run of SQL white space (space, tab, line feed, form
// feed, carriage return) made one space, and none at either end. White
// space inside quoted text is folded too, so two definitions that differ
// only there compare equal.
std::string folded_sql(std::string_view sql);

}  // namespace vaskel::library
