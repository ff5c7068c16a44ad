// Who owns a laser entity, and whether a viewer counts another player as an
// enemy. Used by the per-viewer filter for every packed entity, so both are
// cheap: no engine call, no allocation.
#pragma once

#include "sdk/sdk.h"

struct PlayerSlot;

struct EffectOwner {
    PlayerSlot* slot = nullptr;
    bool isBeam = false;
    bool isDot = false;
};

// Finds the slot whose beam or dot is `ent`. The answer is that of a scan of
// the slots in index order, each slot's beam compared before its dot, the
// first match winning. A null `ent` is no laser entity (every empty handler
// holds null, so it would otherwise match slot 0). Returns whether a match
// was found; `owner` is cleared first either way.
bool FindEffectOwner(const edict_t* ent, EffectOwner* owner);

// True when the mod handler says `viewer` and `other` are not on one side;
// false without a mod handler. The viewer is passed first: for some mods
// (alliances in Team Fortress) the order matters.
bool IsEnemyOf(PlayerSlot* viewer, PlayerSlot* other);
