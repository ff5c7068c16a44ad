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
    host::PluginExports e;
    e.GiveFnptrsToDll = &GiveFnptrsToDll;
    e.Meta_Query = &Meta_Query;
    e.Meta_Attach = &Meta_Attach;
    e.Meta_Detach = &Meta_Detach;
    e.GetEntityAPI2 = &GetEntityAPI2;
    e.GetEntityAPI2_Post = &GetEntityAPI2_Post;
    e.GetEngineFunctions = &GetEngineFunctions;
    e.GetEngineFunctions_Post = &GetEngineFunctions_Post;
    return server.LoadPlugin(e);
}

}  // namespace sim
