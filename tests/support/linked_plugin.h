// The plug-in's entry points as linked into a test program, for a simulated
// server that runs the plug-in in-process.
#pragma once

#include "plugin/exports.h"
#include "plugin_library.h"

inline host::PluginExports LinkedPlugin() { return LinkedExports<host::PluginExports>(); }
