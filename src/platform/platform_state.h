// Everything platform/ holds, saved and put back whole (see
// platform/saved_globals.h). A new global of this folder belongs here.
#pragma once

#include "platform/game_dir.h"
#include "platform/platform.h"
#include "platform/saved_globals.h"

struct SavedPlatformState : SavedGlobals<SavedPlatformState> {
    enginefuncs_t engfuncs;
    globalvars_t* globals;
    mutil_funcs_t* metaUtilFuncs;
    meta_globals_t* metaGlobals;
    gamedll_funcs_t* gamedllFuncs;
    plid_t plid;
    char* gameDir;

    template <typename Self, typename Copy>
    static void Each(Self& s, Copy copy) {
        copy(s.engfuncs, g_engfuncs);
        copy(s.globals, gpGlobals);
        copy(s.metaUtilFuncs, gpMetaUtilFuncs);
        copy(s.metaGlobals, gpMetaGlobals);
        copy(s.gamedllFuncs, gpGamedllFuncs);
        copy(s.plid, g_Plid);
        copy(s.gameDir, g_GameDir);
    }
};
