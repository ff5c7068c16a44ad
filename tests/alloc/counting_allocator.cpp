#include "counting_allocator.h"

#include <cerrno>
#include <new>

// glibc's own entry points behind malloc and friends, which stay reachable
// when the program puts its own malloc in front of them.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace alloc_test {

namespace {

// Plain globals: the allocator runs before and after every constructor and
// destructor of the program, and the program has one thread.
bool g_counting = false;
AllocationCount g_count;

inline void Count(const void* caller) {
    if (!g_counting)
        return;
    if (g_count.allocations < static_cast<uint32_t>(kCallersKept))
        g_count.callers[g_count.allocations] = caller;
    ++g_count.allocations;
}

inline void CountFree(const void* p) {
    if (g_counting && p != nullptr)
        ++g_count.frees;
}

}  // namespace

void StartCounting() {
    g_count = AllocationCount();
    g_counting = true;
}

AllocationCount StopCounting() {
    g_counting = false;
    return g_count;
}

}  // namespace alloc_test

using alloc_test::Count;
using alloc_test::CountFree;

extern "C" {

void* malloc(size_t size) {
    Count(__builtin_return_address(0));
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_realloc(p, size);
}

void* memalign(size_t alignment, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    Count(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

void free(void* p) {
    CountFree(p);
    __libc_free(p);
}

}  // extern "C"

// The program's own operator new: counted once, with the caller of new.
namespace {

void* CountedNew(size_t size, const void* caller) {
    Count(caller);
    void* p = __libc_malloc(size ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(size_t size) { return CountedNew(size, __builtin_return_address(0)); }
void* operator new[](size_t size) { return CountedNew(size, __builtin_return_address(0)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    Count(__builtin_return_address(0));
    return __libc_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    Count(__builtin_return_address(0));
    return __libc_malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    CountFree(p);
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    CountFree(p);
    __libc_free(p);
}
void operator delete(void* p, size_t) noexcept {
    CountFree(p);
    __libc_free(p);
}
void operator delete[](void* p, size_t) noexcept {
    CountFree(p);
    __libc_free(p);
}
