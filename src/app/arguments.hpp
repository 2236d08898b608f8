// The argument readers of the command table: each looks up one key of the
// call's argument object and converts its value to one kind, or refuses the
// call before its body runs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/host.hpp"
#include "backup/backup_mode.hpp"
#include "matching/preferences.hpp"

namespace vaskel::app {

// A refused argument. Its message names the key, then the command, each
// between backquotes, then the reader's reason.
class ArgumentError : public std::runtime_error {
 public:
  ArgumentError(std::string_view command, std::string_view key, std::string_view reason);
};

class Arguments {
 public:
  Arguments(std::string_view command, const nlohmann::json& args, Host& host);

  // Every reader throws ArgumentError for an absent key (but the optional
  // string's) or a value of the wrong kind.
  std::string read_string(std::string_view key) const;
  std::optional<std::string> read_optional_string(std::string_view key) const;
  // An integer literal within the signed 64-bit range; 12.0 is refused.
  std::int64_t read_integer(std::string_view key) const;
  // A non-negative integer literal within the unsigned 64-bit range.
  std::uint64_t read_count(std::string_view key) const;
  // True when the object holds `key` with a value other than null.
  bool holds(std::string_view key) const;
  std::vector<std::string> read_strings(std::string_view key) const;
  matching::MatchPreferences read_match_preferences_argument(std::string_view key) const;
  std::vector<matching::TrackSelection> read_track_selections_argument(
      std::string_view key) const;
  backup::BackupMode read_backup_mode(std::string_view key) const;
  std::unique_ptr<Channel> read_channel(std::string_view key) const;
  // The application handle: supplied by the host, not read from the object.
  AppHandle& application() const { return host_.app(); }
  Host& host() const { return host_; }

 private:
  const nlohmann::json& require(std::string_view key) const;
  [[noreturn]] void refuse(std::string_view key, std::string_view reason) const;

  std::string_view command_;
  const nlohmann::json& args_;
  Host& host_;
};

}  // namespace vaskel::app
