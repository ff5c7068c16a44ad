// The laser entities by entity number, for the visibility filter: the engine
// asks about every entity packed for every client, every frame, and passes
// the entity's number along, so one look at the entry of that number tells
// whether the entity is a laser and whose. The entries are written where a
// handler takes an entity, lets go of it and at every map start; an entry
// counts only for the very edict and serial number it was written for.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "sdk/sdk.h"

#include "laser/player_slot.h"

class CBaseEffectEntityHandler;

struct LaserEntity {
    const edict_t* entity = nullptr;  // null: no laser has this number
    int32_t serial = 0;               // the edict's serial number when it was taken
    uint8_t owner = 0;  // the owner's slot number
    bool isDot = false;
};
// Twelve bytes, so that the hook finds an entry with one scaled address.
static_assert(sizeof(LaserEntity) == 12, "a laser entity's entry is three words");

// Numbers of the engine's classic edict limit. A server that allows more
// still gets the right answer past them, from a search of the slots.
constexpr int kLaserEntityTableSize = 2048;
extern EMB_INTERNAL LaserEntity g_LaserEntities[kLaserEntityTableSize];

// Entries for a handler of g_Players taking or dropping its entity; a handler
// kept anywhere else is never listed. Drop leaves an entry that another
// handler has taken since alone.
void ListLaserEntity(const CBaseEffectEntityHandler& handler);
void UnlistLaserEntity(const CBaseEffectEntityHandler& handler);
// Empties the table (map start).
void ClearLaserEntities();

// Who owns a laser entity; a null slot: the entity is no laser.
struct LaserOwner {
    PlayerSlot* slot = nullptr;
    int32_t index = 0;  // the slot's place in g_Players
    bool isDot = false;
};

// The search of the slots (index order, beam before dot) for an entity whose
// number lies past the table.
LaserOwner SearchLaserOwner(const edict_t* ent);

// True when `ent`, whose entity number is `e`, is certainly no laser: the
// entry of its number holds another edict. (The full answer, with the serial
// number and the numbers past the table, is FindLaserOwner's.)
inline bool IsNoLaserEntity(int e, const edict_t* ent) {
    return static_cast<unsigned>(e) < static_cast<unsigned>(kLaserEntityTableSize) && g_LaserEntities[e].entity != ent;
}

// The owner of packed entity `ent`, whose entity number is `e`.
inline LaserOwner FindLaserOwner(int e, const edict_t* ent) {
    if (__builtin_expect(static_cast<unsigned>(e) >= static_cast<unsigned>(kLaserEntityTableSize), 0))
        return SearchLaserOwner(ent);
    const LaserEntity& entry = g_LaserEntities[e];
    if (__builtin_expect(entry.entity != ent, 1) || ent == nullptr || ent->serialnumber != entry.serial)
        return LaserOwner();
    return LaserOwner{&g_Players[entry.owner], entry.owner, entry.isDot};
}
