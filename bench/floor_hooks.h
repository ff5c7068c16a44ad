// The floors the benchmarks measure the plug-in's hooks against: hooks of the
// same signatures that do the least any hook must do (write a result code)
// and nothing else. They live in a library of their own, loaded like the
// plug-in and called through function pointers, so a call of a floor costs
// what a call of the plug-in's hook costs before its own work begins.
#pragma once

#include "sdk/sdk.h"

namespace bench {

struct FloorHooks {
    int (*AddToFullPack_Post)(entity_state_t*, int, edict_t*, edict_t*, int, int, unsigned char*) = nullptr;
    void (*MessageBegin)(int, int, const float*, edict_t*) = nullptr;
    void (*WriteValue)(int) = nullptr;
    void (*MessageEnd)() = nullptr;
    void (*StartFrame)() = nullptr;
};

// Loads the floor library and hands it Metamod's globals. False with a reason
// when the library or one of its functions is missing.
bool LoadFloorHooks(meta_globals_t* globals, FloorHooks* out, const char** error);

}  // namespace bench
