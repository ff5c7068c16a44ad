/*
 * Opens the floor library, looks up its hooks by name into a table of function pointers, and hands
 * the library Metamod's globals.
 */
#include <dlfcn.h>

#include "floor_hooks.h"

namespace bench {

namespace {

template <typename Fn>
bool Find(void* library, const char* name, Fn* out, const char** error) {
    *out = reinterpret_cast<Fn>(dlsym(library, name));
    // The reason is the symbol's name itself, a literal that outlives the call.
    if (*out == nullptr)
        *error = name;
    return *out != nullptr;
}

}  // namespace

bool LoadFloorHooks(meta_globals_t* globals, FloorHooks* out, const char** error) {
    void* library = dlopen(EMBERLINE_BENCH_FLOOR_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        *error = dlerror();
        return false;
    }
    void (*attach)(meta_globals_t*) = nullptr;
    if (!Find(library, "FloorAttach", &attach, error) ||
        !Find(library, "FloorAddToFullPack_Post", &out->AddToFullPack_Post, error) ||
        !Find(library, "FloorMessageBegin", &out->MessageBegin, error) ||
        !Find(library, "FloorWriteValue", &out->WriteValue, error) ||
        !Find(library, "FloorMessageEnd", &out->MessageEnd, error) ||
        !Find(library, "FloorStartFrame", &out->StartFrame, error))
        return false;
    // The hooks write through this pointer, so it must be set before the first of them is called.
    attach(globals);
    return true;
}

}  // namespace bench
