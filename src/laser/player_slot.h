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
    // Whether this player may show a laser at all (an admin's choice): set
    // at every join from emberline_laser_default. Without it his update
    // creates nothing and removes what he has, so nobody is sent a laser of
    // his. What he sees is showLasers.
    bool laserAllowed = false;

    // Lifecycle (player_slot.cpp).
    bool IsAlive() const { return active && !IsMissingEntity(edict) && IsAliveEntity(); }
    // The tests of IsAlive on the entity itself, which must be present.
    bool IsAliveEntity() const;
    void DestroyEffects();
    void PutInServer(edict_t* entity);
    void Disconnect();

    // Per-frame laser update (player_post_think.cpp).
    void UpdateLaser();

    // Chat toggle (client_command.cpp).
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

// The active slot a client hook works on, once the hook's gates have passed;
// null, with MRES_IGNORED reported, when they have not (the slot is then not
// looked up) or the slot is inactive.
PlayerSlot* ActiveSlotForHook(bool gatesPassed, const edict_t* entity);

// A slot is usable when it is active and holds an entity that is not the
// world: the players the team rules can speak of.
bool IsUsableSlot(const PlayerSlot* slot);

inline bool PlayerSlot::IsAliveEntity() const {
    const entvars_t& v = edict->v;
    // Written as "not greater" so that a NaN health counts as dead.
    if (v.deadflag != DEAD_NO || !(v.health > 0.0f))
        return false;
    return (v.flags & FL_NOTARGET) == 0;
}

// Whether a map has started since the library was loaded. Until then no slot
// takes a player: there is no map for their lasers.
extern bool g_MapStarted;

// Empties every slot at map start: the previous map's entities are gone, so
// their pointers are forgotten, not destroyed. The frame's data goes too.
void ResetPlayerSlots();

// Marks every effect entity of every slot for removal (used at detach, when
// the library that owns the entities' name strings is about to go away).
void DestroyAllEffects();
