// A read-only TagLib stream over a BoundedFile, for the formats whose tags
// TagLib reads: every byte it takes comes through the file's one
// descriptor and counts against its budget. TagLib's readers search
// forward for a page or a frame where none is where it should be (a file of
// zeros left by an interrupted copy is searched whole); a read the budget
// refuses ends such a search as if the file had ended.
#pragma once

#include <taglib/tiostream.h>

#include <cstdint>
#include <string>

#include "platform/audio_tags/bounded_file.hpp"

namespace vaskel::platform::detail {

class BoundedFileStream : public TagLib::IOStream {
 public:
  // `name` is only what the stream answers to name().
  BoundedFileStream(BoundedFile& file, std::string name);

  TagLib::FileName name() const override;
  TagLib::ByteVector readBlock(unsigned long length) override;
  bool readOnly() const override;
  bool isOpen() const override;
  void seek(long offset, Position position) override;
  long tell() const override;
  long length() override;

  // Nothing is ever written.
  void writeBlock(const TagLib::ByteVector& data) override;
  void insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) override;
  void removeBlock(unsigned long start, unsigned long length) override;
  void truncate(long length) override;

 private:
  BoundedFile* file_;
  std::string name_;
  std::int64_t position_ = 0;
};

}  // namespace vaskel::platform::detail
