#include "common/framework/program_memory.h"

#include <malloc.h>

namespace tarnwick {

namespace {

// glibc's largest dynamic mmap threshold on a 64-bit system, and twice it for the trim
// threshold, as glibc sets it when it raises the mmap threshold.
constexpr int kLargestHeapBlock = 32 << 20;
constexpr int kKeptFreeRoom = 64 << 20;

}  // namespace

void KeepFreedMemoryForReuse() {
    // Setting either limit ends glibc's step-by-step adjustment: both are set.
    ::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    ::mallopt(M_TRIM_THRESHOLD, kKeptFreeRoom);
}

}  // namespace tarnwick
