// Texts that AT-SPI gives, as the accessibility tools print them.
#pragma once

#include <glib.h>

#include <string>

namespace vaskel::testing {

// The text, freed; empty for none.
inline std::string taken(gchar* text) {
  std::string copy = text != nullptr ? text : "";
  g_free(text);
  return copy;
}

// The text on one line, without the " | " that separates printed fields.
inline std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '|') c = ' ';
  }
  return text;
}

}  // namespace vaskel::testing
