// Watches the game's CurWeapon user message on its way out and stores the
// weapon id in the player's slot. One watcher object follows one message.
#pragma once

#include <cstdint>

#include "sdk/sdk.h"

struct PlayerSlot;

class CBaseMessageHandler {
public:
    // Records the message, chooses the slot and returns Begin's answer.
    bool Start(int dest, int type, const float* origin, edict_t* entity);

    virtual bool Begin() = 0;
    virtual bool Write() = 0;
    virtual void End() = 0;

    int32_t msgDest = 0;
    int32_t msgType = 0;
    const float* msgOrigin = nullptr;
    edict_t* msgEdict = nullptr;
    int32_t argIndex = 0;
    PlayerSlot* slot = nullptr;
    int32_t argValue = 0;
    META_RES result = MRES_IGNORED;

protected:
    ~CBaseMessageHandler() = default;
};

class CGetCurrentWeaponID final : public CBaseMessageHandler {
public:
    bool Begin() override;
    bool Write() override;
    void End() override;

    int32_t weaponState = 0;
    int32_t decodedId = 0;
};

// The running watcher, or null. At most one exists at a time.
extern CBaseMessageHandler* g_MessageWatcher;

// CurWeapon's user-message id; 0 until Metamod has given one.
extern int32_t g_CurWeaponMsgId;

// Weapon id decoding: the raw id, or the number of the highest set bit when
// the game sends ids as bit flags.
int32_t DecodeWeaponId(int32_t value, bool idIsFlag);
