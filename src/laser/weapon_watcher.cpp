#include "laser/weapon_watcher.h"

#include "config/settings.h"
#include "config/weapon_profiles.h"
#include "laser/player_slot.h"
#include "platform/hooks.h"
#include "platform/log.h"
#include "platform/platform.h"

CBaseMessageHandler* g_MessageWatcher = nullptr;
int32_t g_CurWeaponMsgId = 0;

namespace {

// Every user message passes the hooks, so the watcher is not allocated per
// message: one statically allocated object is reset at the begin of each
// CurWeapon message and g_MessageWatcher points at it while it runs.
CGetCurrentWeaponID g_CurWeaponWatcher;

// CurWeapon arguments: state (1 = this weapon is in hand), weapon id, clip.
constexpr int kArgState = 0;
constexpr int kArgWeaponId = 1;
constexpr int32_t kStateActive = 1;

void StopWatching() {
    g_MessageWatcher = nullptr;
}

}  // namespace

int32_t DecodeWeaponId(int32_t value, bool idIsFlag) {
    if (!idIsFlag)
        return value;
    // Games that send the id as a single bit: count the halvings down to 1,
    // which for a positive value is the number of its highest set bit.
    int32_t bit = 0;
    while (value > 1) {
        value /= 2;
        ++bit;
    }
    return bit;
}

bool CBaseMessageHandler::Start(int dest, int type, const float* origin, edict_t* entity) {
    result = MRES_HANDLED;
    msgDest = dest;
    msgType = type;
    msgOrigin = origin;
    msgEdict = entity;
    argIndex = 0;
    argValue = 0;
    // Anything that is not a player 1 to 32 lands in slot 0, which is never
    // active, so Begin drops it.
    slot = GetPlayerSlot(entity);
    return Begin();
}

bool CGetCurrentWeaponID::Begin() {
    ENGINE_DEBUG(g_Settings.debugLevel, 2, "[[CurWeapon]] [player-id:%d]\n", slot->index);
    weaponState = 0;
    decodedId = 0;
    return slot->active;
}

bool CGetCurrentWeaponID::Write() {
    switch (argIndex) {
    case kArgState:
        weaponState = argValue;
        // Other states report a weapon that is not (or no longer) in hand.
        return weaponState == kStateActive;
    case kArgWeaponId:
        decodedId = DecodeWeaponId(argValue, g_AmmoIdIsFlag);
        // Ids outside the profile table are not ours to track; the slot keeps
        // the weapon it had.
        if (decodedId >= 0 && decodedId <= kMaxWeaponId)
            slot->weaponId = decodedId;
        ENGINE_DEBUG(g_Settings.debugLevel, 1, "  <[Current weapon id(playerid:%d)] Id:%d>\n", slot->index,
                     slot->weaponId);
        return false;
    default:
        return false;
    }
}

void CGetCurrentWeaponID::End() {}

void MessageBegin(int msgDest, int msgType, const float* origin, edict_t* entity) {
    if (!IsMultiplayer()) {
        SetMetaResult(MRES_IGNORED);
        return;
    }
    // A message that never reached its end is dropped without its End.
    StopWatching();

    if (g_CurWeaponMsgId == 0) {
        // Asked again at every message until the game has registered it.
        g_CurWeaponMsgId = gpMetaUtilFuncs->pfnGetUserMsgID(PLID, "CurWeapon", nullptr);
        if (g_CurWeaponMsgId == 0) {
            SetMetaResult(MRES_IGNORED);
            return;
        }
    }
    if (msgType != g_CurWeaponMsgId) {
        SetMetaResult(MRES_IGNORED);
        return;
    }

    // A fresh watcher for every message.
    g_CurWeaponWatcher = CGetCurrentWeaponID();
    g_MessageWatcher = &g_CurWeaponWatcher;
    const bool keepWatching = g_MessageWatcher->Start(msgDest, msgType, origin, entity);
    SetMetaResult(g_MessageWatcher->result);
    if (!keepWatching)
        StopWatching();
}

void WriteValue(int value) {
    if (!IsMultiplayer() || g_MessageWatcher == nullptr) {
        SetMetaResult(MRES_IGNORED);
        return;
    }
    CBaseMessageHandler* watcher = g_MessageWatcher;
    watcher->argValue = value;
    watcher->result = MRES_HANDLED;
    const bool keepWatching = watcher->Write();
    ++watcher->argIndex;
    watcher->argValue = 0;
    SetMetaResult(watcher->result);
    if (!keepWatching)
        StopWatching();
}

void MessageEnd() {
    if (!IsMultiplayer() || g_MessageWatcher == nullptr) {
        SetMetaResult(MRES_IGNORED);
        return;
    }
    CBaseMessageHandler* watcher = g_MessageWatcher;
    watcher->result = MRES_HANDLED;
    watcher->End();
    SetMetaResult(watcher->result);
    StopWatching();
}
