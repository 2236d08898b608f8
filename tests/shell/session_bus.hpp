// A session bus of the process's own: on it the window and its web process
// find the accessibility bus, which the bus starts for them, and a reader
// of that bus finds them.
#pragma once

namespace vaskel::testing {

// Starts a session bus for the rest of the process, once, before GTK reads
// its address; false when it could not. The bus ends with the process.
bool own_session_bus();

}  // namespace vaskel::testing
