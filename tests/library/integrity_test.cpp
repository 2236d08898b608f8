/*
 * Checks which first row of an SQLite integrity check passes as intact: the whole text must be
 * "ok", letter case aside.
 */
#include "library/integrity.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel::library {
namespace {

TEST(IntactDatabase, AcceptsOkInAnyLetterCaseOnly) {
  struct Case {
    std::string_view first_row;
    bool intact;
  };
  // There is no trimming and no prefix match: "ok " and "okay" fail, and so does an empty row.
  const Case cases[] = {{"ok", true},  {"OK", true}, {"oK", true},
                        {"ok ", false}, {"", false}, {"*** in database main ***", false},
                        {"o", false},   {"okay", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first_row));
    EXPECT_EQ(is_intact_check_row(c.first_row), c.intact);
  }
}

}  // namespace
}  // namespace vaskel::library
