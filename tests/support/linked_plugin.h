// The plug-in's entry points as linked into a test program, for a simulated
// server that runs the plug-in in-process.
#pragma once

#include "plugin/exports.h"
#include "plugin_library.h"

inline host::PluginExports LinkedPlugin() {
    host::PluginExports e;
    e.GiveFnptrsToDll = &GiveFnptrsToDll;
    e.Meta_Query = &Meta_Query;
    e.Meta_Attach = &Meta_Attach;
    e.Meta_Detach = &Meta_Detach;
    e.GetEntityAPI2 = &GetEntityAPI2;
    e.GetEntityAPI2_Post = &GetEntityAPI2_Post;
    e.GetEngineFunctions = &GetEngineFunctions;
    e.GetEngineFunctions_Post = &GetEngineFunctions_Post;
    return e;
}
