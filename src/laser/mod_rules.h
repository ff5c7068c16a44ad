// The game rules as the lasers see them: whether two players are on one side
// and whether a player may carry a laser now. The concrete handler for the
// running mod is chosen and replaced by the mod detection.
#pragma once

#include <cstdint>

#include "laser/player_slot.h"
#include "platform/platform.h"

// A side is what a mod's team rule reads of one player (a team number, or
// the side a model name tells); two players are teammates when their sides
// agree.

// The side of a slot that is not usable (inactive, without entity, or the
// world): the team rules of every mod but the plain one call such a player
// nobody's teammate.
constexpr int32_t kNoSide = INT32_MIN;

class CBaseMODHandler {
public:
    // True when the two players count as one side: both sides read now. For
    // some mods the order matters (alliances in Team Fortress): the first
    // player's view of the second.
    // (Defined here: a class without an out-of-line virtual function has its
    // type information wherever it is used, which test programs built with
    // RTTI need of a handler they derive.)
    virtual bool IsTeammate(PlayerSlot* first, PlayerSlot* second) {
        const int32_t firstSide = IsUsableSlot(first) ? SideOf(*first) : kNoSide;
        const int32_t secondSide = IsUsableSlot(second) ? SideOf(*second) : kNoSide;
        return SameSide(firstSide, secondSide);
    }
    virtual bool MayShowLaser(PlayerSlot* slot) = 0;
    virtual ~CBaseMODHandler() = default;

    // The side of a usable slot, asking the engine what the rule needs.
    virtual int32_t SideOf(const PlayerSlot& slot) = 0;
    // Whether players of sides `first` and `second` are teammates; either may
    // be kNoSide. Asks the engine nothing.
    virtual bool SameSide(int32_t first, int32_t second) = 0;
};

// The one live handler; null only when creating one failed. Callers check.
extern EMB_INTERNAL CBaseMODHandler* g_ModHandler;

// Makes `handler` (null accepted) the live one and returns the one it
// replaces, which the caller, who made it, releases. The frame's sides are
// read again under the new rule.
CBaseMODHandler* InstallModHandler(CBaseMODHandler* handler);
