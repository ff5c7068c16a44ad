/*
 * Loads the chosen plug-in into a simulated server and afterwards gathers what that server
 * recorded against it. A library goes in by its path, the built-in plug-in through the exports
 * linked into this program. Linked-in globals outlive a server, so PluginRun saves them when made
 * and restores them when destroyed. Whether saved_ is set also tells Load which way to go.
 */
#include "plugin_choice.h"

#include <filesystem>

#include "plugin/exports.h"
#include "plugin/plugin_state.h"

namespace sim {

const char* const kBuiltInPlugin = "(built in)";

PluginRun::PluginRun(const std::string& pluginPath) : path_(pluginPath) {
    if (path_ == kBuiltInPlugin)
        saved_ = std::make_unique<SavedLibraryState>(SavedLibraryState::Save());
}

PluginRun::~PluginRun() {
    if (saved_)
        saved_->Restore();
}

std::string AbsolutePluginPath(const std::string& pluginPath) {
    std::error_code ec;
    // The built-in name must pass unchanged: made absolute, it would no longer equal
    // kBuiltInPlugin and would be loaded as a file.
    if (pluginPath.empty() || pluginPath == kBuiltInPlugin || !std::filesystem::path(pluginPath).is_relative())
        return pluginPath;
    return std::filesystem::absolute(pluginPath, ec).string();
}

std::vector<std::string> PluginFaults(host::Server& server) {
    std::vector<std::string> faults;
    for (const std::string& e : server.engine().errors())
        faults.push_back("engine: " + e);
    for (const host::UnexpectedCall& c : server.unexpected_calls())
        if (c.caller == host::Caller::kPlugin)
            faults.push_back("the plug-in called " + c.name + ", which it has no use for");
    for (const std::string& e : server.metamod().errors())
        faults.push_back("metamod: " + e);
    if (int unset = server.hooks().UnsetCount())
        faults.push_back("metamod: " + std::to_string(unset) + " hook calls left no result code");
    return faults;
}

bool PluginRun::Load(host::Server& server) const {
    if (!saved_)
        return server.LoadPlugin(path_);
    return server.LoadPlugin(LinkedExports<host::PluginExports>());
}

}  // namespace sim
