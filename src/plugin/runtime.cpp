// The few pieces of the C++ runtime the plug-in needs, over the C library,
// so the shipped library depends on neither libstdc++ nor libgcc_s: servers
// ship their own, older ones.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace std {
const nothrow_t nothrow{};
}

void* operator new(std::size_t size) { return malloc(size ? size : 1); }
void* operator new[](std::size_t size) { return malloc(size ? size : 1); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }

// Called only if a pure virtual function were ever reached through a
// half-built object; there is nothing sensible to do but return.
extern "C" void __cxa_pure_virtual() {}
