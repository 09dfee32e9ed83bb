#pragma once
// How the program's memory allocator keeps what is freed. A window that runs the same work
// again (a validation, a comparison, a copy) frees its large buffers at the end of a run and
// asks for the same sizes in the next one. glibc hands such buffers back to the system at
// first (a large block is unmapped when freed, a thread's heap above 128 KiB of free room is
// given back) and only raises those limits step by step as large blocks come and go: until
// then each run gets fresh pages, which the kernel zeroes as they are first written.

namespace tarnwick {

// Sets the limits to where glibc's own adjustment ends (blocks up to 32 MiB from the heaps,
// up to 64 MiB of free room kept in each heap), so that a second run reuses the pages the first
// one wrote. Called first thing at the program's start.
void KeepFreedMemoryForReuse();

}  // namespace tarnwick
