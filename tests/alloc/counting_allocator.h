// A counting allocator for the whole test program: global operator new and
// delete, and malloc, calloc, realloc and the aligned forms, all counted
// while counting is on. The C functions are exported from the program, so the
// loaded plug-in's calls (its own operator new is built on malloc) land here
// too, and so do the C library's own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace alloc_test {

constexpr int kCallersKept = 32;

struct AllocationCount {
    uint32_t allocations = 0;  // new, malloc, calloc, realloc, aligned
    uint32_t frees = 0;
    // The return addresses of the first allocations counted, to tell who
    // allocated.
    const void* callers[kCallersKept] = {};
};

// Starts counting from zero; Stop returns what was counted in between.
void StartCounting();
AllocationCount StopCounting();

}  // namespace alloc_test
