// What every benchmark of the run shares: the standard server with the
// loaded plug-in, the floor hooks, and Metamod's globals that both are
// called with.
#pragma once

#include "floor_hooks.h"
#include "standard_server.h"

namespace bench {

struct Context {
    StandardServer* standard = nullptr;
    FloorHooks floor;
    meta_globals_t* meta = nullptr;
};

Context& TheContext();

void RegisterHookBenchmarks();
void RegisterIniBenchmarks();

}  // namespace bench
