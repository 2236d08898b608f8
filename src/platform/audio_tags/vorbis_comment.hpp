// A Vorbis comment, as FLAC and Ogg streams hold their tags: a vendor text,
// a count of fields and the fields ("NAME=value"), each after its length.
// The fields are read one by one in order; one too large to be a text the
// product keeps (a picture, which such comments also hold as a field) is
// passed over by its length, unread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaskel::platform::detail {

// Where a comment's bytes come from, read in order.
class CommentBytes {
 public:
  virtual ~CommentBytes() = default;

  // The next `length` bytes; none where the comment ends first or its bytes
  // cannot be read.
  virtual std::optional<std::string> take(std::size_t length) = 0;

  // Passes over the next `length` bytes without reading them; false where
  // the comment ends first or cannot be walked.
  virtual bool pass(std::uint64_t length) = 0;

  // The comment's length in all, once what is left of it has been passed
  // over; none when its end cannot be reached.
  virtual std::optional<std::uint64_t> length() = 0;
};

// The values of the fields whose name equals `key` ignoring ASCII case, in
// stored order. A field that runs past the comment's end ends the reading;
// a comment that claims more fields than it has room for has none.
std::vector<std::string> vorbis_comment_texts(CommentBytes& bytes, std::string_view key);

}  // namespace vaskel::platform::detail
