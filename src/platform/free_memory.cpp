#include "platform/free_memory.hpp"

#include <malloc.h>

namespace vaskel::platform {

namespace {

constexpr int kLargeBlockBytes = 1 << 20;

}  // namespace

void return_free_memory() { malloc_trim(0); }

// A fixed bound also ends glibc's moving one (and its moving trim bound).
void map_large_blocks_apart() { mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes); }

}  // namespace vaskel::platform
