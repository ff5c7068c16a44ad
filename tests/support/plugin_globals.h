// Every global of the plug-in that some code path writes, saved and put back
// whole. Programs that link the plug-in's objects in (the unit tests, the fuzz
// targets) run it many times in one process, where a server that dlopens the
// library would get fresh globals each time:
//   PluginGlobals saved = PluginGlobals::Save();
//   ... load the linked plug-in into a host::Server, run it, unload ...
//   saved.Restore();
// Each folder of src/ lists its own globals (plugin/plugin_state.h).
#pragma once

#include "plugin/plugin_state.h"

using PluginGlobals = SavedLibraryState;
