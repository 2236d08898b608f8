// Memory the process has freed, given back to the system.
#pragma once

namespace vaskel::platform {

// glibc keeps freed memory in its arenas, one per thread that allocated
// it, and hands it back to the system only from the top of each. A
// preview frees a large part of its memory between its stages (the
// catalog's chunks of rows, the matcher's working tables) on threads that
// the next stage does not use, so without this the peak of the process is
// about the sum of its stages rather than the largest of them.
void return_free_memory();

// Made once, before any thread starts: every block of 1 MiB or more is
// mapped on its own and unmapped when freed. glibc's default raises that
// bound to the largest block freed so far, after which the stages' large
// tables are carved from the arenas among small blocks that outlive them:
// a preview of 100,000 tracks then held about 7 MB of freed memory at its
// peak that no trim could give back. Below 1 MiB, the faults of fresh
// pages for every growing table cost more time than the room saved.
void map_large_blocks_apart();

}  // namespace vaskel::platform
