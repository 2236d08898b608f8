// The custom URI scheme "vaskel" that serves the embedded assets to the
// main view, with the content security policy on every HTML answer.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/asset_table.hpp"

namespace vaskel::shell {

// Registers the scheme on `web_context` only; `assets` must outlive it.
// Requests are answered on the main thread.
void serve_app_scheme(WebKitWebContext* web_context, const EmbeddedAssetTable& assets);

}  // namespace vaskel::shell
