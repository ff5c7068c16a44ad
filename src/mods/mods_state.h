// mods/'s state as a whole, saved and put back (see platform/saved_globals.h):
// the mod id, the map's detection state and the live handler, which this
// folder makes and releases (laser/ holds the pointer the lasers ask). A new
// global of this folder belongs here.
#pragma once

#include <cstdint>

#include "laser/mod_rules.h"
#include "mods/map_detection.h"
#include "mods/mod_rule_classes.h"
#include "mods/mod_select.h"
#include "platform/saved_globals.h"

struct SavedModsState : SavedGlobals<SavedModsState> {
    CBaseMODHandler* handler;
    int32_t modId;
    int32_t teamAllies[4];
    edict_t* tfDetectEntity;
    bool ctfMode;

    template <typename Self, typename Copy>
    static void Each(Self& s, Copy copy) {
        copy(s.modId, g_ModId);
        copy(s.teamAllies, g_TeamAllies);
        copy(s.tfDetectEntity, g_TfDetectEntity);
        copy(s.ctfMode, g_CtfMode);
    }

    static SavedModsState Save() {
        SavedModsState s = SavedGlobals::Save();
        s.handler = g_ModHandler;
        return s;
    }

    // A handler made since the save belongs to the run being undone and is
    // released.
    void Restore() const {
        if (g_ModHandler != handler)
            DestroyModHandler();
        InstallModHandler(handler);
        SavedGlobals::Restore();
    }
};
