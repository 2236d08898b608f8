/*
 * Compresses a string with Brotli in one call, into a buffer first sized for the worst case.
 */
#include "shell/brotli_for_tests.hpp"

#include <brotli/encode.h>

namespace vaskel::testing {

std::vector<unsigned char> brotli_compress(const std::string& bytes) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  // Capacity on the way in, compressed length on the way out; the resize below drops the rest.
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                        out.data());
  out.resize(size);
  return out;
}

}  // namespace vaskel::testing
