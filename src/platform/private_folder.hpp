// A folder that only the current user can change, held open by descriptor so
// that the files made in it land in that very folder, whatever becomes of its
// path meanwhile. Unlike the shared /tmp, nobody else can plant a link or a
// file in it.
#pragma once

#include <filesystem>
#include <string_view>
#include <utility>

#include "common/result.hpp"
#include "platform/unique_fd.hpp"

namespace vaskel::platform {

class PrivateFolder {
 public:
  // Creates the folder with mode 0700 when it is missing, missing parents
  // included, and opens it without following a symbolic link. A folder that
  // exists already is fine when it is a real folder (not a link) owned by the
  // effective user and not writable by group or others; anything else is
  // refused. Error: the system's description of the failure, or what the
  // folder is that makes it unfit.
  static Result<PrivateFolder> open(const std::filesystem::path& path);

  const std::filesystem::path& path() const { return path_; }

  // Creates the file `name` (one path component) in the folder, mode 0600,
  // and writes `bytes` to it whole. The file must not exist yet, and a link
  // under that name is never followed: both are refused. Error: the system's
  // description of the failure; a failed write leaves the partial file.
  Result<void> create_file(std::string_view name, std::string_view bytes) const;

 private:
  PrivateFolder(std::filesystem::path path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  std::filesystem::path path_;
  UniqueFd fd_;
};

}  // namespace vaskel::platform
