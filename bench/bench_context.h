// What every measured path of one mod's run shares: the standard server with
// the loaded plug-in, the floor hooks, and Metamod's globals that both are
// called with. One mod's server runs at a time.
#pragma once

#include <functional>
#include <string>

#include "floor_hooks.h"
#include "paths.h"
#include "standard_server.h"

namespace bench {

struct Context {
    StandardServer* standard = nullptr;
    FloorHooks floor;
    meta_globals_t* meta = nullptr;
};

Context& TheContext();

// Starts the standard server and makes it the context's, with the floors
// attached to its Metamod. False with a reason otherwise.
bool StartContext(StandardServer* standard, std::string* error);

// Runs `each` on the standard server of every mod in turn, with the context
// set and the suite of its paths built. False with a reason when a server
// does not start.
bool ForEachStandardMod(const std::function<void(Suite&)>& each, std::string* error);

}  // namespace bench
