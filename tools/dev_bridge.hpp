// The loopback test bridge: serves the embedded page over HTTP on
// 127.0.0.1 under the same policy as the desktop shell, and passes the
// page's calls to the same dispatcher through the same page bridge, with
// answers, channel messages and events over Server-Sent Events (a long
// one as the body of GET /__ipc/message/N, N given by the stream's "long"
// event in its place). Native
// dialogs are answered from a script the test gives; the browser opener
// only records; a Spotify capture window replays the document titles of a
// transcript the test gives (POST /__test/capture-transcript; a window kept
// open takes further titles from POST /__test/capture-titles), and what was
// built is listed at /__test/capture-windows. Everything runs on the GLib
// main loop of the calling thread, like the shell.
#pragma once

#include <span>

#include "app/command.hpp"
#include "shell/asset_table.hpp"

namespace vaskel::tools {

// Parses the options (--media-root DIR, repeatable: the only folders drive
// detection sees; --update-stub available:VERSION:NOTES | current |
// offline: what the update commands answer instead of asking the network,
// see update_stub.hpp), serves `assets` with `table` until stdin closes or
// a test asks it to stop, and gives the process's exit code.
int run_dev_bridge(int argc, char** argv, shell::EmbeddedAssetTable assets,
                   std::span<const app::Command> table);

}  // namespace vaskel::tools
