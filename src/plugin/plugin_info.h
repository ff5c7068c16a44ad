// The plug-in's identity towards Metamod. Meta_Query hands Metamod its
// address, which is then the PLID of every utility call.
#pragma once

#include "sdk/sdk.h"

extern plugin_info_t g_PluginInfo;
