#include "platform/free_memory.hpp"

#include <malloc.h>

namespace vaskel::platform {

void return_free_memory() { malloc_trim(0); }

}  // namespace vaskel::platform
