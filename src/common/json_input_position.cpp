/*
 * Turns a byte count into a line and column by rescanning the text from its start.
 */
#include "common/json_input_position.hpp"

namespace vaskel {

TextPosition text_position(std::string_view text, std::size_t taken, bool after_number) {
  std::size_t end = taken < text.size() ? taken : text.size();
  // After "12," the comma is given back; a number ending the input ends in a digit, which stays.
  if (after_number && end > 0 && (text[end - 1] < '0' || text[end - 1] > '9')) --end;
  TextPosition position;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') ++position.line, line_start = i + 1;
  }
  position.column = end - line_start;
  return position;
}

}  // namespace vaskel
