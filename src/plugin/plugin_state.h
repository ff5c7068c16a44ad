// The whole library's state, saved and put back (see
// platform/saved_globals.h): plugin/'s own (the info record, whose ifvers
// Meta_Query may replace) and every folder's:
//   SavedLibraryState saved = SavedLibraryState::Save();
//   ... load the linked plug-in into a server, run it, unload ...
//   saved.Restore();
// Each folder keeps the list of its own globals; a new global goes into its
// folder's saved state.
#pragma once

#include "config/config_state.h"
#include "laser/laser_state.h"
#include "mods/mods_state.h"
#include "platform/platform_state.h"
#include "platform/saved_globals.h"
#include "plugin/plugin_info.h"

struct SavedPluginInfo : SavedGlobals<SavedPluginInfo> {
    plugin_info_t pluginInfo;

    template <typename Self, typename Copy>
    static void Each(Self& s, Copy copy) {
        copy(s.pluginInfo, g_PluginInfo);
    }
};

struct SavedLibraryState {
    SavedPlatformState platform;
    SavedConfigState config;
    SavedModsState mods;
    SavedLaserState laser;
    SavedPluginInfo plugin;

    static SavedLibraryState Save() {
        SavedLibraryState s;
        s.platform = SavedPlatformState::Save();
        s.config = SavedConfigState::Save();
        s.mods = SavedModsState::Save();
        s.laser = SavedLaserState::Save();
        s.plugin = SavedPluginInfo::Save();
        return s;
    }

    // The mods first: putting their handler back makes the frame's sides be
    // read again, and the laser's saved frame then replaces that.
    void Restore() const {
        mods.Restore();
        laser.Restore();
        config.Restore();
        platform.Restore();
        plugin.Restore();
    }
};
