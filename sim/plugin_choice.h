// Which plug-in a run of emberline-sim loads: a library by its path, as
// Metamod loads it, or the plug-in built into the program. The static Linux
// copy that the bundle carries uses the built-in one: a statically linked
// program that dlopens a library loads the system's C library beside its own,
// which works only where both are the same glibc, and an admin's server
// seldom has the build machine's.
//   sim::PluginRun guard(sim::kBuiltInPlugin);
//   host::Server server(...);
//   if (!guard.Load(server)) ...
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server.h"

struct SavedLibraryState;

namespace sim {

// The plug-in path that names the built-in plug-in.
extern const char* const kBuiltInPlugin;

// A library path made absolute against the current folder (before a run
// moves into its server folder); the built-in plug-in's name as it is.
std::string AbsolutePluginPath(const std::string& pluginPath);

// What the simulated server holds against the plug-in after a run: engine
// and Metamod errors, calls it has no use for, hook calls without a result
// code. Empty for a clean run.
std::vector<std::string> PluginFaults(host::Server& server);

// Loads the chosen plug-in into a server. For the built-in plug-in it keeps
// the library's globals as they were before and puts them back when it goes,
// so it must be made before the server and go after it.
class PluginRun {
public:
    explicit PluginRun(const std::string& pluginPath);
    ~PluginRun();
    PluginRun(const PluginRun&) = delete;
    PluginRun& operator=(const PluginRun&) = delete;

    bool Load(host::Server& server) const;

private:
    std::string path_;
    std::unique_ptr<SavedLibraryState> saved_;
};

}  // namespace sim
