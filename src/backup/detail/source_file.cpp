/*
 * Chooses between two ways of reading when a file is opened, by its name alone; read() then
 * follows that choice by whether `database_` is set. Other files are read through the descriptor
 * with no offset passed, while a database is read at `offset_`, which moves on only after a read
 * succeeds.
 */
#include "backup/detail/source_file.hpp"

#include <algorithm>

#include "library/locations.hpp"

namespace vaskel::backup::detail {

Result<SourceFile> SourceFile::open(platform::FileSystem& files, const std::filesystem::path& path) {
  if (!library::has_db_name(path)) {
    auto file = files.open_regular_file(path);
    if (!file) return fail(file.error().text());
    return SourceFile(files, std::move(file->fd), file->size);
  }
  auto database = library::DatabaseFile::open(path);
  if (!database) return std::move(database).error();
  auto size = database->size();
  if (!size) return std::move(size).error();
  return SourceFile(files, std::move(database).value(), *size);
}

Result<std::size_t> SourceFile::read(std::span<std::byte> buffer) {
  if (!database_) {
    auto count = files_->read(fd_.get(), buffer);
    if (!count) return fail(count.error().text());
    return *count;
  }
  // With size_ 10000, offset_ 8192 and a 4096-byte buffer this is 1808, then 0. offset_ never
  // passes size_, so the subtraction cannot wrap.
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - offset_));
  if (auto read = database_->read(offset_, buffer.first(count)); !read) return std::move(read).error();
  offset_ += count;
  return count;
}

}  // namespace vaskel::backup::detail
