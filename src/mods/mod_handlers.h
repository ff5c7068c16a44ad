// The handler of each supported mod. None holds state of its own.
#pragma once

#include <cstdint>

#include "laser/mod_handler.h"
#include "sdk/sdk.h"

struct PlayerSlot;

// A slot is usable when it is active and holds an entity that is not the world.
bool IsUsableSlot(const PlayerSlot* slot);

// The "model" value of a usable slot's info buffer; "" otherwise or if missing.
const char* PlayerModel(const PlayerSlot* slot);
// The same for a slot the caller has just found usable.
const char* UsableSlotModel(const PlayerSlot* slot);

class CMODDefault final : public CBaseMODHandler {
public:
    CMODDefault() : CBaseMODHandler(TeamRule::kEveryone) {}
    bool IsTeammate(PlayerSlot* first, PlayerSlot* second) override;
    bool MayShowLaser(PlayerSlot* slot) override;
};

class CMOD_CounterStrike final : public CBaseMODHandler {
public:
    bool IsTeammate(PlayerSlot* first, PlayerSlot* second) override;
    bool MayShowLaser(PlayerSlot* slot) override;
    static int SideOf(const char* model);
};

class CMOD_OP4CTF final : public CBaseMODHandler {
public:
    bool IsTeammate(PlayerSlot* first, PlayerSlot* second) override;
    bool MayShowLaser(PlayerSlot* slot) override;
    static int SideOf(const char* model);
};

class CMOD_TFC final : public CBaseMODHandler {
public:
    bool IsTeammate(PlayerSlot* first, PlayerSlot* second) override;
    bool MayShowLaser(PlayerSlot* slot) override;
};

class CMOD_DOD final : public CBaseMODHandler {
public:
    CMOD_DOD() : CBaseMODHandler(TeamRule::kSameTeamNumber) {}
    bool IsTeammate(PlayerSlot* first, PlayerSlot* second) override;
    bool MayShowLaser(PlayerSlot* slot) override;
};

class CMOD_NS final : public CBaseMODHandler {
public:
    CMOD_NS() : CBaseMODHandler(TeamRule::kSameTeamNumber) {}
    bool IsTeammate(PlayerSlot* first, PlayerSlot* second) override;
    bool MayShowLaser(PlayerSlot* slot) override;
};

// Per-map detection state.
extern int32_t g_TeamAllies[4];
extern edict_t* g_TfDetectEntity;
extern bool g_CtfMode;

// Alliance test for Team Fortress; teams outside 1 to 4 have no allies.
bool TeamsAllied(int32_t firstTeam, int32_t secondTeam);
