// A call whose stack use can be seen: how many bytes of its arguments the
// callee removed on return. The engine declares GiveFnptrsToDll stdcall on
// Windows (the callee pops its arguments) and Metamod's entry points cdecl
// (the caller does); a library built with the other convention unbalances
// the server's stack on every call.
#pragma once

#include <cstdint>

namespace wintest {

// Calls fn with the count 32-bit arguments pushed right to left, as both
// conventions pass them, and returns the bytes the callee popped.
int CallAndCountPoppedBytes(const void* fn, const uint32_t* args, int count);

}  // namespace wintest
