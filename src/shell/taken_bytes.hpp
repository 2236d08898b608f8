// A text handed to GLib without a copy: a down message can be megabytes
// long, and each copy of it is time the page waits.
#pragma once

#include <string>

#include <glib.h>

namespace vaskel::shell {

// Bytes that own `text` and free it when GLib drops the last reference;
// with the text's terminating nul when `with_nul` (as a GVariant string
// keeps it). The caller owns the one reference returned.
GBytes* take_into_bytes(std::string text, bool with_nul);

}  // namespace vaskel::shell
