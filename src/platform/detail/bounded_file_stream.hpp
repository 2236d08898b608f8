// A read-only TagLib stream over one audio file that serves a bounded
// number of bytes, whatever the file holds. TagLib's readers search forward
// for a tag or a frame where none is where it should be (a file of zeros
// left by an interrupted copy is searched whole); this stream ends such a
// search as if the file had ended.
#pragma once

#include <taglib/tfilestream.h>

#include <cstdint>
#include <vector>

namespace vaskel::platform::detail {

// A byte range [begin, end) of the file.
struct ByteRange {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

class BoundedFileStream : public TagLib::FileStream {
 public:
  // Every read is refused once `budget` bytes have been served.
  BoundedFileStream(const char* file, std::int64_t budget);

  // From now on a read is served only when it starts inside one of
  // `ranges`; the others are refused.
  void restrict_to(std::vector<ByteRange> ranges);

  // A refused read gives no bytes, as at the end of the file.
  TagLib::ByteVector readBlock(unsigned long length) override;

 private:
  bool may_read(std::int64_t position, unsigned long length) const;

  std::int64_t left_;
  std::vector<ByteRange> ranges_;
};

}  // namespace vaskel::platform::detail
