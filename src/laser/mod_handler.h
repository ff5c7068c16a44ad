// The game rules as the lasers see them: whether two players are on one side
// and whether a player may carry a laser now. The concrete handler for the
// running mod is chosen and replaced by the mod detection.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct PlayerSlot;

class CBaseMODHandler {
public:
    // The visibility filter asks IsTeammate for every laser entity packed for
    // every viewer. A handler whose rule is one of these simple ones says so,
    // and the filter evaluates it without the virtual call; the answer is the
    // same as IsTeammate's.
    enum class TeamRule : uint8_t {
        kOwn,             // ask IsTeammate
        kEveryone,        // IsTeammate is always true
        kSameTeamNumber,  // IsTeammate is BothUsableAndSameTeam (mods/same_team.h)
    };

    explicit CBaseMODHandler(TeamRule rule = TeamRule::kOwn) : teamRule(rule) {}
    virtual bool IsTeammate(PlayerSlot* first, PlayerSlot* second) = 0;
    virtual bool MayShowLaser(PlayerSlot* slot) = 0;
    virtual ~CBaseMODHandler() = default;

    const TeamRule teamRule;
};

// The one live handler; null only when creating one failed. Callers check.
extern EMB_INTERNAL CBaseMODHandler* g_ModHandler;
