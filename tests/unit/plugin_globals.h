// Every global of the plug-in that some code path writes, saved and put back
// whole. Programs that link the plug-in's objects in (the unit tests, the fuzz
// targets) run it many times in one process, where a server that dlopens the
// library would get fresh globals each time:
//   PluginGlobals saved = PluginGlobals::Save();
//   ... load the linked plug-in into a host::Server, run it, unload ...
//   saved.Restore();
// A new global of the plug-in belongs here, or runs start to depend on each
// other.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "config/game_dir.h"
#include "config/settings.h"
#include "config/weapon_profiles.h"
#include "laser/chat_toggle.h"
#include "laser/effect_entity.h"
#include "laser/frame_view.h"
#include "laser/laser_entities.h"
#include "laser/mod_handler.h"
#include "laser/player_slot.h"
#include "laser/switch_poll.h"
#include "laser/weapon_watcher.h"
#include "mods/mod_handlers.h"
#include "mods/mod_select.h"
#include "platform/platform.h"
#include "plugin/plugin_info.h"

struct PluginGlobals {
    PlayerSlot players[kSlotCount];
    LaserEntity laserEntities[kLaserEntityTableSize];
    FrameView frameView;
    EffectNames effectNames;
    LaserSettings settings;
    cvar_t cvars[kCvarCount + 1];
    WeaponProfile profiles[kWeaponProfileCount];
    bool ammoIdIsFlag;
    float nextPollTime;
    bool frameHasLasers;
    CBaseMODHandler* modHandler;
    CBaseMessageHandler* messageWatcher;
    int32_t curWeaponMsgId;
    int32_t textMsgId;
    char* gameDir;
    int32_t modId;
    int32_t teamAllies[4];
    edict_t* tfDetectEntity;
    bool ctfMode;
    plugin_info_t pluginInfo;
    int32_t beamModelIndex;
    enginefuncs_t engfuncs;
    globalvars_t* globals;
    mutil_funcs_t* metaUtilFuncs;
    meta_globals_t* metaGlobals;
    gamedll_funcs_t* gamedllFuncs;
    plid_t plid;

    static PluginGlobals Save() {
        PluginGlobals s;
        std::copy(g_Players, g_Players + kSlotCount, s.players);
        std::copy(g_LaserEntities, g_LaserEntities + kLaserEntityTableSize, s.laserEntities);
        s.frameView = g_FrameView;
        s.effectNames = g_EffectNames;
        s.settings = g_Settings;
        std::copy(g_Cvars, g_Cvars + kCvarCount + 1, s.cvars);
        std::copy(g_WeaponProfiles, g_WeaponProfiles + kWeaponProfileCount, s.profiles);
        s.ammoIdIsFlag = g_AmmoIdIsFlag;
        s.nextPollTime = g_NextPollTime;
        s.frameHasLasers = g_FrameHasLasers;
        s.modHandler = g_ModHandler;
        s.messageWatcher = g_MessageWatcher;
        s.curWeaponMsgId = g_CurWeaponMsgId;
        s.textMsgId = g_TextMsgId;
        s.gameDir = g_GameDir;
        s.modId = g_ModId;
        std::copy(g_TeamAllies, g_TeamAllies + 4, s.teamAllies);
        s.tfDetectEntity = g_TfDetectEntity;
        s.ctfMode = g_CtfMode;
        s.pluginInfo = g_PluginInfo;
        s.beamModelIndex = g_BeamModelIndex;
        s.engfuncs = g_engfuncs;
        s.globals = gpGlobals;
        s.metaUtilFuncs = gpMetaUtilFuncs;
        s.metaGlobals = gpMetaGlobals;
        s.gamedllFuncs = gpGamedllFuncs;
        s.plid = g_Plid;
        return s;
    }

    // A mod handler made since the save belongs to the run being undone and
    // is released.
    void Restore() const {
        if (g_ModHandler != modHandler)
            DestroyModHandler();
        g_ModHandler = modHandler;
        std::copy(players, players + kSlotCount, g_Players);
        std::copy(laserEntities, laserEntities + kLaserEntityTableSize, g_LaserEntities);
        g_FrameView = frameView;
        g_EffectNames = effectNames;
        g_Settings = settings;
        std::copy(cvars, cvars + kCvarCount + 1, g_Cvars);
        std::copy(profiles, profiles + kWeaponProfileCount, g_WeaponProfiles);
        g_AmmoIdIsFlag = ammoIdIsFlag;
        g_NextPollTime = nextPollTime;
        g_FrameHasLasers = frameHasLasers;
        g_MessageWatcher = messageWatcher;
        g_CurWeaponMsgId = curWeaponMsgId;
        g_TextMsgId = textMsgId;
        g_GameDir = gameDir;
        g_ModId = modId;
        std::copy(teamAllies, teamAllies + 4, g_TeamAllies);
        g_TfDetectEntity = tfDetectEntity;
        g_CtfMode = ctfMode;
        g_PluginInfo = pluginInfo;
        g_BeamModelIndex = beamModelIndex;
        g_engfuncs = engfuncs;
        gpGlobals = globals;
        gpMetaUtilFuncs = metaUtilFuncs;
        gpMetaGlobals = metaGlobals;
        gpGamedllFuncs = gamedllFuncs;
        g_Plid = plid;
    }
};
