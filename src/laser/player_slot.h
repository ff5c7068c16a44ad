// One record per player: whether the player is tracked, the player's entity,
// the beam and dot handlers, the player's own wish to see lasers, the current
// weapon and the result code of the last slot operation.
#pragma once

#include <cstdint>

#include "laser/effect_entity.h"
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
    bool IsAlive() const;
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
extern PlayerSlot g_Players[kSlotCount];

// The slot of a player entity, or slot 0 for anything that is not a player
// 1 to 32 (null, the world, other entities). A direct index, no search.
PlayerSlot* GetPlayerSlot(const edict_t* entity);

// Empties every slot at map start: the previous map's entities are gone, so
// their pointers are forgotten, not destroyed.
void ResetPlayerSlots();

// Marks every effect entity of every slot for removal (used at detach, when
// the library that owns the entities' name strings is about to go away).
void DestroyAllEffects();
