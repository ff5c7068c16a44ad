// laser/'s state as a whole: its reset at attach, its part of every map
// start, and the save and restore of every global of this folder (see
// platform/saved_globals.h). A new global of this folder belongs in
// SavedLaserState. (g_ModHandler is saved with the mods, whose object it
// points at.)
#pragma once

#include <cstdint>

#include "laser/client_command.h"
#include "laser/effect_entity.h"
#include "laser/frame_view.h"
#include "laser/laser_entities.h"
#include "laser/player_slot.h"
#include "laser/sent_lasers.h"
#include "laser/start_frame.h"
#include "laser/weapon_watcher.h"
#include "platform/saved_globals.h"

// At attach: no sprite names and no model index until the first map start.
void ResetLaserState();

// At every map start, before the profiles are loaded: the engine's copies of
// the names, the precache, empty slots, a poll on the map's first frame.
void StartLaserMap();

struct SavedLaserState : SavedGlobals<SavedLaserState> {
    PlayerSlot players[kSlotCount];
    LaserEntity laserEntities[kLaserEntityTableSize];
    FrameView frameView;
    SentLaser sentLasers[kSlotCount][kLaserKinds];
    EffectNames effectNames;
    int32_t beamModelIndex;
    bool mapStarted;
    float nextPollTime;
    bool frameHasLasers;
    CBaseMessageHandler* messageWatcher;
    int32_t curWeaponMsgId;
    int32_t textMsgId;

    template <typename Self, typename Copy>
    static void Each(Self& s, Copy copy) {
        copy(s.players, g_Players);
        copy(s.laserEntities, g_LaserEntities);
        copy(s.frameView, g_FrameView);
        copy(s.sentLasers, g_SentLasers);
        copy(s.effectNames, g_EffectNames);
        copy(s.beamModelIndex, g_BeamModelIndex);
        copy(s.mapStarted, g_MapStarted);
        copy(s.nextPollTime, g_NextPollTime);
        copy(s.frameHasLasers, g_FrameHasLasers);
        copy(s.messageWatcher, g_MessageWatcher);
        copy(s.curWeaponMsgId, g_CurWeaponMsgId);
        copy(s.textMsgId, g_TextMsgId);
    }
};
