/*
 * Adapts a BoundedFile to TagLib's stream interface by keeping a position of its own: seek moves
 * it, and readBlock reads there and advances it by the bytes received. The file is held by pointer
 * and must outlive the stream. The writing methods do nothing.
 */
#include "platform/audio_tags/bounded_file_stream.hpp"

#include <utility>

namespace vaskel::platform::detail {

BoundedFileStream::BoundedFileStream(BoundedFile& file, std::string name) : file_(&file), name_(std::move(name)) {}

TagLib::FileName BoundedFileStream::name() const { return name_.c_str(); }

TagLib::ByteVector BoundedFileStream::readBlock(unsigned long length) {
  const auto bytes = file_->read(position_, length);
  // A refused read looks like the end of the file to TagLib and leaves the position where it was.
  if (!bytes) return {};
  position_ += static_cast<std::int64_t>(bytes->size());
  return TagLib::ByteVector(bytes->data(), static_cast<unsigned int>(bytes->size()));
}

bool BoundedFileStream::readOnly() const { return true; }

bool BoundedFileStream::isOpen() const { return true; }

void BoundedFileStream::seek(long offset, Position position) {
  switch (position) {
    case Beginning: position_ = offset; break;
    case Current: position_ += offset; break;
    // The offset is added to the length, so -128 lands 128 bytes before the end.
    case End: position_ = file_->length() + offset; break;
  }
  if (position_ < 0) position_ = 0;
}

long BoundedFileStream::tell() const { return static_cast<long>(position_); }

long BoundedFileStream::length() { return static_cast<long>(file_->length()); }

void BoundedFileStream::writeBlock(const TagLib::ByteVector&) {}

void BoundedFileStream::insert(const TagLib::ByteVector&, unsigned long, unsigned long) {}

void BoundedFileStream::removeBlock(unsigned long, unsigned long) {}

void BoundedFileStream::truncate(long) {}

}  // namespace vaskel::platform::detail
