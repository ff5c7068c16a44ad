// config/'s state as a whole: what attach registers and resets, and the save
// and restore of every global of this folder (see platform/saved_globals.h).
// A new global of this folder belongs in SavedConfigState.
#pragma once

#include "config/player_file_sync.h"
#include "config/player_memory.h"
#include "config/settings.h"
#include "config/switch_poll.h"
#include "config/weapon_profiles.h"
#include "platform/saved_globals.h"

// At attach: the cvars, in table order, then the two server commands.
void RegisterConfigWithEngine();

// At attach: the snapshot's start values, g_AmmoIdIsFlag off, no players
// file bound, and the other laser plug-in's cvars looked up. (The profiles
// are loaded, the cvars looked up again and the players file read when it
// changed, at every map start: StartConfigMap.)
void ResetConfigState();

// At every map start, after the lasers' part.
void StartConfigMap();

struct SavedConfigState : SavedGlobals<SavedConfigState> {
    LaserSettings settings;
    cvar_t cvars[kCvarCount + 1];
    WeaponProfile profiles[kWeaponProfileCount];
    bool ammoIdIsFlag;
    bool foreignLaserCvarFound[kForeignLaserCvarCount];
    PlayerMemory playerMemory;
    PlayerFileState playerFile;

    template <typename Self, typename Copy>
    static void Each(Self& s, Copy copy) {
        copy(s.settings, g_Settings);
        copy(s.cvars, g_Cvars);
        copy(s.profiles, g_WeaponProfiles);
        copy(s.ammoIdIsFlag, g_AmmoIdIsFlag);
        copy(s.foreignLaserCvarFound, g_ForeignLaserCvarFound);
        copy(s.playerMemory, g_PlayerMemory);
        copy(s.playerFile, g_PlayerFile);
    }
};
