// One record per player: whether the player is tracked, the player's entity,
// the beam and dot handlers, the player's own wish to see lasers, the current
// weapon and the result code of the last slot operation.
#pragma once

#include <cstdint>

#include "laser/effect_entity.h"
#include "platform/platform.h"
#include "sdk/sdk.h"

struct PlayerSlot {
    bool active = false;
    edict_t* edict = nullptr;
    int32_t index = 0;
    CBeamHandler beam;
    CDotHandler dot;
    bool showLasers = false;
    int32_t weaponId = 0;
    int32_t hookResult = 0;  // a META_RES value

    // Lifecycle (player_slot.cpp).
    bool IsAlive() const { return active && !IsMissingEntity(edict) && IsAliveEntity(); }
    // The same, for a caller that has just found `present` not missing: when
    // it is this slot's entity, the engine is not asked about it again.
    bool IsAlive(const edict_t* present) const {
        return active && ((edict == present && present != nullptr) || !IsMissingEntity(edict)) &&
               IsAliveEntity();
    }
    // The tests of IsAlive on the entity itself, which must be present.
    bool IsAliveEntity() const;
    void DestroyEffects();
    void PutInServer(edict_t* entity);
    void Disconnect();

    // Per-frame laser update (laser_update.cpp).
    void UpdateLaser();

    // Per-viewer decision for one packed entity (visibility_filter.cpp).
    int FilterPackedEntity(entity_state_t* state, int e, edict_t* ent, int hostflags, int player,
                           unsigned char* pSet);

    // Chat toggle (chat_toggle.cpp).
    void HandleSayCommand(const char* command, const char* argument);
    void SendChatText(int destination, const char* text);
};

// Slot k serves the player with entity index k; slot 0 is the fallback slot,
// which never becomes active.
constexpr int kSlotCount = kMaxClients + 1;
extern EMB_INTERNAL PlayerSlot g_Players[kSlotCount];

// The slot of a player entity, or slot 0 for anything that is not a player
// 1 to 32 (null, the world, other entities). A direct index, no search.
PlayerSlot* GetPlayerSlot(const edict_t* entity);

// GetPlayerSlot for the host of a packed entity, asked of the engine once per
// host and server frame. The engine packs the entities of one client in a
// row, and its answers for a given entity cannot change within a frame (a
// frame belongs to one map, and only a map load replaces the entity array),
// so the answer of the first look-up stands for the frame.
struct ViewerLookup {
    const edict_t* host = nullptr;
    const globalvars_t* globals = nullptr;  // a new engine is a new world
    uint32_t timeBits = 0;                  // the frame: gpGlobals->time, bit for bit
    PlayerSlot* slot = nullptr;
};
// Dropped at every map start (ResetPlayerSlots).
extern EMB_INTERNAL ViewerLookup g_LastViewer;
// GetPlayerSlot, remembered for the rest of the frame.
PlayerSlot* LookUpViewerSlot(const edict_t* host);

inline uint32_t FrameTimeBits() {
    uint32_t bits;
    std::memcpy(&bits, &gpGlobals->time, sizeof(bits));
    return bits;
}

inline PlayerSlot* GetViewerSlot(const edict_t* host) {
    const ViewerLookup& last = g_LastViewer;
    const bool sameFrame = host == last.host && gpGlobals == last.globals && FrameTimeBits() == last.timeBits;
    if (__builtin_expect(sameFrame, 1))
        return last.slot;
    return LookUpViewerSlot(host);
}

// The pointer that handler `holder` (numbered as in effect_index.h) holds now.
inline const edict_t* EffectHolderEntity(int holder) {
    const PlayerSlot& slot = g_Players[EffectHolderSlot(holder)];
    return EffectHolderIsDot(holder) ? slot.dot.entity.get() : slot.beam.entity.get();
}

inline bool PlayerSlot::IsAliveEntity() const {
    const entvars_t& v = edict->v;
    // Written as "not greater" so that a NaN health counts as dead.
    if (v.deadflag != DEAD_NO || !(v.health > 0.0f))
        return false;
    return (v.flags & FL_NOTARGET) == 0;
}

// Empties every slot at map start: the previous map's entities are gone, so
// their pointers are forgotten, not destroyed.
void ResetPlayerSlots();

// Marks every effect entity of every slot for removal (used at detach, when
// the library that owns the entities' name strings is about to go away).
void DestroyAllEffects();
