#include "platform/file_replacement.hpp"

#include <cerrno>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace vaskel::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomCharacters = 6;
// Names taken this many times in a row mean something else is wrong.
constexpr int kNameAttempts = 100;

// The folder a path's file is in; "." for a bare name.
fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

}  // namespace

OsResult<ReplacementFile> ReplacementFile::create(FileSystem& files, fs::path path) {
  auto fd = files.open_file(path, OpenMode::CreateExclusive);
  if (!fd) return fd.error();
  return ReplacementFile(files, std::move(path), std::move(fd).value());
}

OsResult<ReplacementFile> ReplacementFile::create_beside(FileSystem& files, const fs::path& destination) {
  // The name only has to be one nobody else uses at this moment; exclusive
  // creation settles any clash, so no strong randomness is needed.
  std::random_device seed;
  std::minstd_rand random(seed());
  std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
  const fs::path folder = folder_of(destination);
  for (int attempt = 1;; ++attempt) {
    std::string name = ".vaskel-";
    for (int i = 0; i < kRandomCharacters; ++i) name += kNameCharacters[pick(random)];
    name += ".partial";
    auto made = create(files, folder / name);
    if (made || made.error().code != EEXIST || attempt == kNameAttempts) return made;
  }
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : files_(std::exchange(other.files_, nullptr)),
      path_(std::move(other.path_)),
      fd_(std::move(other.fd_)),
      published_(other.published_) {}

ReplacementFile::~ReplacementFile() {
  if (files_ == nullptr || published_) return;
  (void)fd_.close();
  (void)files_->remove_file(path_);
}

OsResult<void> ReplacementFile::finish() {
  if (const auto synced = files_->sync(fd_.get()); !synced) return synced;
  if (const int failure = fd_.close(); failure != 0) return OsError{failure};
  return {};
}

OsResult<void> ReplacementFile::publish(const fs::path& destination) {
  if (const auto renamed = files_->rename(path_, destination); !renamed) return renamed;
  published_ = true;
  return files_->sync_directory(folder_of(destination));
}

}  // namespace vaskel::platform
