/*
 * Builds hot-cue blobs from the inside out: the records are laid out as big-endian bytes,
 * deflated, and given a length in front. Deflater takes its input in pieces, so that a very long
 * run of zeros never has to exist in memory. The caller marks the last piece, and the output is
 * complete only after that.
 */
#include "support/quick_cues.hpp"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace vaskel::testing {

namespace {

void append_big_endian(Bytes& bytes, std::uint64_t value, int size) {
  // The highest of the size bytes goes first: 0x0102 in 4 bytes gives 00 00 01 02.
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void append_double(Bytes& bytes, double value) {
  append_big_endian(bytes, std::bit_cast<std::uint64_t>(value), 8);
}

Bytes with_length_prefix(std::uint64_t length, const Bytes& stream) {
  Bytes blob;
  append_big_endian(blob, length, 4);
  blob.insert(blob.end(), stream.begin(), stream.end());
  return blob;
}

// Deflates the input pieces into one zlib stream.
class Deflater {
 public:
  Deflater() {
    if (deflateInit(&stream_, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit");
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void add(std::span<const std::uint8_t> input, bool last) {
    // zlib declares its input pointer non-const by default, but deflate does not write through it.
    stream_.next_in = const_cast<Bytef*>(input.data());
    stream_.avail_in = static_cast<uInt>(input.size());
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    int rc = Z_OK;
    do {
      std::uint8_t chunk[64 * 1024];
      stream_.next_out = chunk;
      stream_.avail_out = sizeof chunk;
      rc = deflate(&stream_, flush);
      if (rc == Z_STREAM_ERROR) throw std::runtime_error("deflate");
      out_.insert(out_.end(), chunk, chunk + (sizeof chunk - stream_.avail_out));
    } while (stream_.avail_out == 0 || (last && rc != Z_STREAM_END));
  }

  const Bytes& output() const { return out_; }

 private:
  z_stream stream_{};
  Bytes out_;
};

}  // namespace

Bytes cue_data(std::uint64_t count, const std::vector<Cue>& cues) {
  Bytes data;
  append_big_endian(data, count, 8);
  for (const Cue& cue : cues) {
    // One byte holds the length, so it matches the label up to 255 bytes. An unset cue with no
    // label takes 1 + 8 + 4 = 13 bytes.
    data.push_back(static_cast<std::uint8_t>(cue.label.size()));
    data.insert(data.end(), cue.label.begin(), cue.label.end());
    append_double(data, cue.position);
    const std::uint8_t colour[4] = {0xFF, 0x20, 0xC0, 0x60};
    data.insert(data.end(), std::begin(colour), std::end(colour));
  }
  append_double(data, 1234.5);  // adjusted main cue
  data.push_back(1);
  append_double(data, 1234.5);  // default main cue
  return data;
}

Bytes quick_cues_blob(std::span<const std::uint8_t> data) {
  Deflater deflater;
  deflater.add(data, true);
  return with_length_prefix(data.size(), deflater.output());
}

Bytes engine_quick_cues(const std::vector<double>& positions) {
  std::vector<Cue> cues;
  for (const double position : positions) {
    // Unset cues count too: positions 100, -1, 300 give the labels "Cue 1", "" and "Cue 3".
    cues.push_back({position < 0 ? "" : "Cue " + std::to_string(cues.size() + 1), position});
  }
  const Bytes data = cue_data(cues.size(), cues);
  return quick_cues_blob(data);
}

Bytes zlib_bomb_blob(std::span<const std::uint8_t> data, std::uint64_t zeros) {
  Deflater deflater;
  // With no zeros to follow, the loop below does not run, so the stream must be finished here.
  deflater.add(data, zeros == 0);
  const Bytes block(1 << 20, 0);
  while (zeros > 0) {
    // 2.5 MiB of zeros go in as pieces of 1, 1 and 0.5 MiB from the same block, the third one
    // finishing the stream.
    const std::uint64_t piece = std::min<std::uint64_t>(zeros, block.size());
    zeros -= piece;
    deflater.add(std::span(block).first(piece), zeros == 0);
  }
  // The length field cannot tell gigabytes; Engine DJ's readers never trust it.
  return with_length_prefix(0xFFFFFFFF, deflater.output());
}

}  // namespace vaskel::testing
