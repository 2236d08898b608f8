/*
 * Checks each block read against a byte budget and, once ranges are set, against where the read
 * starts.
 */
#include "platform/detail/bounded_file_stream.hpp"

#include <utility>

namespace vaskel::platform::detail {

BoundedFileStream::BoundedFileStream(const char* file, std::int64_t budget)
    : TagLib::FileStream(file, true), left_(budget) {}

void BoundedFileStream::restrict_to(std::vector<ByteRange> ranges) { ranges_ = std::move(ranges); }

bool BoundedFileStream::may_read(std::int64_t position, unsigned long length) const {
  // The length asked for counts: with 100 bytes left, a request for 128 is refused whole.
  if (static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(left_)) return false;
  if (ranges_.empty()) return true;
  for (const ByteRange& range : ranges_) {
    if (position >= range.begin && position < range.end) return true;
  }
  return false;
}

TagLib::ByteVector BoundedFileStream::readBlock(unsigned long length) {
  if (!may_read(static_cast<std::int64_t>(tell()), length)) return {};
  TagLib::ByteVector bytes = TagLib::FileStream::readBlock(length);
  // Charges what was really read, so a short read at the file's end costs less than its request.
  left_ -= static_cast<std::int64_t>(bytes.size());
  return bytes;
}

}  // namespace vaskel::platform::detail
