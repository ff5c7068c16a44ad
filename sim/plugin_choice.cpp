#include "plugin_choice.h"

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

bool PluginRun::Load(host::Server& server) const {
    if (!saved_)
        return server.LoadPlugin(path_);
    return server.LoadPlugin(LinkedExports<host::PluginExports>());
}

}  // namespace sim
