// Memory the process has freed, given back to the system.
#pragma once

namespace vaskel::platform {

// glibc keeps freed memory in its arenas, one per thread that allocated
// it, and hands it back to the system only from the top of each. A
// preview frees a large part of its memory between its stages (the
// catalog's page cache, the matcher's working tables) on threads that the
// next stage does not use, so without this the peak of the process is
// about the sum of its stages rather than the largest of them.
void return_free_memory();

}  // namespace vaskel::platform
