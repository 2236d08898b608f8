// The one record the desktop shell needs before it starts: the product's
// identity, the main window's settings, the page's assets and policy. It
// is fixed when the program is built and never changes while it runs.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/semantic_version.hpp"
#include "shell/asset_table.hpp"

namespace vaskel::shell {

struct MainWindowSettings {
  std::string label;    // "main"
  std::string content;  // the entry document's asset path, below the app's origin
  std::string title;
  int width = 0;  // inner size when created, logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool operator==(const MainWindowSettings&) const = default;
};

struct Configuration {
  std::string product_name;
  std::string version;
  // Names the per-user folders and keys the page's stored data.
  std::string identifier;
  MainWindowSettings main_window;
  bool operator==(const Configuration&) const = default;
};

struct PackageIdentity {
  std::string name;
  platform::SemanticVersion version;
  std::string description;
  std::string package_name;
  bool operator==(const PackageIdentity&) const = default;
};

struct ApplicationContext {
  Configuration configuration;
  EmbeddedAssetTable assets;
  PackageIdentity package;
};

// Thrown by build_app_context: the process cannot start.
class ContextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The product's context, with the built-in version. Runs on start-up's
// context thread. Throws ContextError when the version text is not a
// semantic version.
ApplicationContext build_app_context(EmbeddedAssetTable assets);
// The same with another version text, for tests of the failure.
ApplicationContext build_app_context(EmbeddedAssetTable assets, std::string_view version);

}  // namespace vaskel::shell
