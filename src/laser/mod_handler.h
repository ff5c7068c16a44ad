// The game rules as the lasers see them: whether two players are on one side
// and whether a player may carry a laser now. The concrete handler for the
// running mod is chosen and replaced by the mod detection.
#pragma once

struct PlayerSlot;

class CBaseMODHandler {
public:
    virtual bool IsTeammate(PlayerSlot* first, PlayerSlot* second) = 0;
    virtual bool MayShowLaser(PlayerSlot* slot) = 0;
    virtual ~CBaseMODHandler() = default;
};

// The one live handler; null only when creating one failed. Callers check.
extern CBaseMODHandler* g_ModHandler;
