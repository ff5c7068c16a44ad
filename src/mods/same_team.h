// The teammate rule of the mods whose sides are the engine's team numbers
// (Day of Defeat, Natural Selection): both slots usable and on one team. Inline,
// because the visibility filter evaluates it for every laser entity packed for
// every viewer when the mod handler says this is its rule.
#pragma once

#include "laser/player_slot.h"

// IsUsableSlot for both: the part that asks the engine, out of line. The
// engine is not asked about `present`, an entity the caller has just found
// not missing (or null).
bool BothSlotsUsable(const PlayerSlot* first, const PlayerSlot* second, const edict_t* present = nullptr);

// The entity of an active slot, or null: the part of IsUsableSlot that needs
// no engine call.
inline const edict_t* HeldEntity(const PlayerSlot* slot) {
    return slot != nullptr && slot->active ? slot->edict : nullptr;
}

// Most pairs fail on the teams alone, so the teams are compared before the
// engine's world test (reading the team of the world entity is harmless).
inline bool BothUsableAndSameTeam(const PlayerSlot* first, const PlayerSlot* second,
                                  const edict_t* present = nullptr) {
    const edict_t* a = HeldEntity(first);
    if (__builtin_expect(a == nullptr, 0))
        return false;
    const edict_t* b = HeldEntity(second);
    if (__builtin_expect(b == nullptr, 0))
        return false;
    if (a->v.team != b->v.team)
        return false;
    return BothSlotsUsable(first, second, present);
}
