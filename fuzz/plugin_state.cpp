#include "plugin_state.h"

#include "plugin_globals.h"

namespace fuzz {

namespace {
PluginGlobals g_loadTime;
bool g_taken = false;
}  // namespace

void TakeLoadTimeState() {
    g_loadTime = PluginGlobals::Save();
    g_taken = true;
}

void RestoreLoadTimeState() {
    if (!g_taken)
        TakeLoadTimeState();
    g_loadTime.Restore();
}

}  // namespace fuzz
