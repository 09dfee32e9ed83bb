#pragma once
// The task bits that tell a synchronisation operation (transfer, relocate, compare, clear)
// what to do; saved jobs store them as their action code.

#include <cstdint>

namespace zelk {

// Passed by reference as a 32-bit value.
enum TaskType : std::int32_t {
    kTaskInsert = 1,
    kTaskUpdate = 2,
    kTaskRelocate = 4,  // only the exact value relocates
    kClearTargetExtra = 8,
    kClearLike = 16,
    kClearUnlike = 32,
    kClearCommon = 48,
    kListSourceExtra = 64,
    kListTargetExtra = 128,
    kListUnlike = 256,
    kTaskCompare = 448,
    kTaskKeysOnly = 512,  // only the exact value
};

// True when every bit of bits is set in taskType.
constexpr bool HasTaskBits(std::int32_t taskType, std::int32_t bits) { return (taskType & bits) == bits; }

}  // namespace zelk
