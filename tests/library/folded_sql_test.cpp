/*
 * Checks that folding SQL text turns each run of white space into one space and drops it at both
 * ends.
 */
#include "library/folded_sql.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel::library {
namespace {

TEST(FoldedSql, MakesEveryRunOfWhiteSpaceOneSpaceAndTrimsBothEnds) {
  struct Case {
    std::string_view sql;
    std::string_view folded;
  };
  // Quotes give no protection: the space, tab and space inside 'a \t b' become one space, so a
  // folded literal may differ from the one written.
  const Case cases[] = {
      {"CREATE VIEW v AS SELECT 1", "CREATE VIEW v AS SELECT 1"},
      {"CREATE VIEW v AS SELECT \t\n\tid\r\n  FROM Track;", "CREATE VIEW v AS SELECT id FROM Track;"},
      {"\n\t CREATE TABLE t (a) \f\n", "CREATE TABLE t (a)"},
      {"SELECT 'a \t b'", "SELECT 'a b'"},
      // Only SQL's white space: a vertical tab or a no-break space is text.
      {"SELECT\v1", "SELECT\v1"},
      {"SELECT\xC2\xA0" "1", "SELECT\xC2\xA0" "1"},
      {"(a)(b)", "(a)(b)"},
      {" \t\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sql));
    EXPECT_EQ(folded_sql(c.sql), c.folded);
  }
}

}  // namespace
}  // namespace vaskel::library
