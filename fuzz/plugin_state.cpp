/*
 * Keeps one snapshot of the plug-in's globals and copies it back on request, taking it first if
 * needed.
 */
#include "plugin_state.h"

#include "plugin/plugin_state.h"

namespace fuzz {

namespace {
SavedLibraryState g_loadTime;
bool g_taken = false;
}  // namespace

void TakeLoadTimeState() {
    g_loadTime = SavedLibraryState::Save();
    g_taken = true;
}

void RestoreLoadTimeState() {
    if (!g_taken)
        TakeLoadTimeState();
    g_loadTime.Restore();
}

}  // namespace fuzz
