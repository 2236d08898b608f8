// Brotli compression for tests that build asset tables of their own.
#pragma once

#include <string>
#include <vector>

namespace vaskel::testing {

std::vector<unsigned char> brotli_compress(const std::string& bytes);

}  // namespace vaskel::testing
