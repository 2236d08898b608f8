#include "library/folded_sql.hpp"

namespace vaskel::library {

namespace {

// The characters SQLite's tokenizer takes as white space.
bool is_sql_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

std::string folded_sql(std::string_view sql) {
  std::string folded;
  folded.reserve(sql.size());
  bool in_space = false;
  for (const char c : sql) {
    if (is_sql_space(c)) {
      in_space = true;
      continue;
    }
    if (in_space && !folded.empty()) folded += ' ';
    in_space = false;
    folded += c;
  }
  return folded;
}

}  // namespace vaskel::library
