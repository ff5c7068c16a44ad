#include "laser/player_slot.h"

#include "config/settings.h"
#include "laser/frame_view.h"
#include "laser/laser_entities.h"
#include "laser/sent_lasers.h"
#include "platform/platform.h"

// Constant-initialised: every constructor involved is constexpr, so the table
// is complete before any code of the library runs.
PlayerSlot g_Players[kSlotCount];
bool g_MapStarted = false;

PlayerSlot* GetPlayerSlot(const edict_t* entity) {
    if (IsMissingEntity(entity))
        return &g_Players[0];
    const int index = g_engfuncs.pfnIndexOfEdict(entity);
    if (index < 1 || index > kMaxClients)
        return &g_Players[0];
    return &g_Players[index];
}

PlayerSlot* ActiveSlotForHook(bool gatesPassed, const edict_t* entity) {
    PlayerSlot* slot = gatesPassed ? GetPlayerSlot(entity) : nullptr;
    if (slot == nullptr || !slot->active) {
        SetMetaResult(MRES_IGNORED);
        return nullptr;
    }
    return slot;
}

bool IsUsableSlot(const PlayerSlot* slot) {
    return slot != nullptr && slot->active && !IsMissingEntity(slot->edict);
}

void PlayerSlot::DestroyEffects() {
    beam.Destroy();
    dot.Destroy();
}

void PlayerSlot::PutInServer(edict_t* entity) {
    // A slot taken again without a disconnect starts afresh, and so does
    // what its client received: a new client holds no laser yet.
    DestroyEffects();
    ForgetSentLasersOf(index);

    // Slot 0 never serves a player, and no slot does before the first map
    // start (every slot's index is then still 0, as the fallback slot's is).
    // Broadcast proxies (HLTV) are not players. Callers find the slot through
    // GetPlayerSlot, so a null entity reaches only slot 0; the null test keeps
    // a direct call from reading through it.
    if (!g_MapStarted || index == 0 || entity == nullptr || (entity->v.flags & FL_PROXY) != 0) {
        active = false;
        edict = nullptr;
        hookResult = MRES_IGNORED;
        return;
    }

    active = true;
    showLasers = true;
    // Read here, once per join: changing the cvar affects later joins only.
    laserAllowed = SwitchIsOn(g_engfuncs.pfnCVarGetFloat(cvarname::kLaserDefault));
    edict = entity;
    weaponId = -1;
    hookResult = MRES_HANDLED;
}

void PlayerSlot::Disconnect() {
    active = false;
    edict = nullptr;
    DestroyEffects();
    ForgetSentLasersOf(index);
    weaponId = -1;
    hookResult = MRES_HANDLED;
}

void ResetPlayerSlots() {
    // A new map may bring a new entity array.
    ForgetFrameView();
    for (int i = 0; i < kSlotCount; ++i) {
        PlayerSlot& slot = g_Players[i];
        slot.index = i;
        slot.weaponId = -1;
        slot.showLasers = true;
        slot.laserAllowed = true;
        slot.active = false;
        slot.edict = nullptr;
        // The previous map's entities are gone with it: forget, don't destroy.
        slot.beam.StartMap();
        slot.dot.StartMap();
    }
    ClearLaserEntities();
    // The new map's clock starts again, and its entities reuse the old
    // numbers: nothing a client received on the old map counts.
    ForgetSentLasers();
    g_MapStarted = true;
}

// Called at detach: the entities carry class and model names that point into
// this library, which is unmapped right after, so none may outlive it.
// Outside multiplayer the running map had no map start of ours: what the
// slots still hold are entities of the last multiplayer map, which the engine
// freed with it and may have handed to the new map's own entities. Marking
// them would remove those, so they are forgotten instead.
void DestroyAllEffects() {
    const bool ownMap = gpGlobals != nullptr && IsMultiplayer();
    for (PlayerSlot& slot : g_Players) {
        if (ownMap) {
            slot.DestroyEffects();
        } else {
            slot.beam.Forget();
            slot.dot.Forget();
        }
    }
}
