// The mod rules: one handler class per supported mod, each answering the
// questions of laser/mod_rules.h. None holds state of its own.
#pragma once

#include <cstdint>

#include "laser/mod_rules.h"
#include "laser/player_slot.h"
#include "sdk/sdk.h"

struct PlayerSlot;

// The "model" value of a usable slot's info buffer; "" otherwise or if missing.
const char* PlayerModel(const PlayerSlot* slot);
// The same for a slot the caller has just found usable.
const char* UsableSlotModel(const PlayerSlot* slot);

// No sides: everybody is everybody's teammate, usable or not.
class CMODDefault final : public CBaseMODHandler {
public:
    bool MayShowLaser(PlayerSlot* slot) override;
    int32_t SideOf(const PlayerSlot& slot) override;
    bool SameSide(int32_t first, int32_t second) override;
};

// The two shared rules below are defined here, in the class: a class
// without an out-of-line virtual function has its type information wherever
// it is used, which test programs built with RTTI need of the mods' classes.

// Sides by player model, each mod reading the model's name its own way.
// Side 0 means the model does not tell; such a player counts as a teammate
// of everyone, while a player who is not usable is nobody's.
class CSidesByModel : public CBaseMODHandler {
public:
    static constexpr int32_t kSideUnknown = 0;

    bool MayShowLaser(PlayerSlot*) override { return true; }
    bool SameSide(int32_t first, int32_t second) override {
        if (first == kNoSide || second == kNoSide)
            return false;
        return first == kSideUnknown || second == kSideUnknown || first == second;
    }
};

class CMOD_CounterStrike final : public CSidesByModel {
public:
    int32_t SideOf(const PlayerSlot& slot) override;
    static int SideOf(const char* model);
};

class CMOD_OP4CTF final : public CSidesByModel {
public:
    int32_t SideOf(const PlayerSlot& slot) override;
    static int SideOf(const char* model);
};

// Sides are the engine's team numbers: both players usable and on one team.
// (A team number is its own side. The one number that cannot be, INT32_MIN,
// is taken for "not usable": such a player is nobody's teammate.)
class CSidesByTeam : public CBaseMODHandler {
public:
    bool MayShowLaser(PlayerSlot*) override { return true; }
    int32_t SideOf(const PlayerSlot& slot) override { return slot.edict->v.team; }
    bool SameSide(int32_t first, int32_t second) override { return first != kNoSide && first == second; }
};

// With the map's alliances.
class CMOD_TFC final : public CSidesByTeam {
public:
    bool SameSide(int32_t first, int32_t second) override;
};

class CMOD_DOD final : public CSidesByTeam {};

// The ready room and the commander carry no laser.
class CMOD_NS final : public CSidesByTeam {
public:
    bool MayShowLaser(PlayerSlot* slot) override;
};

// Alliance test for Team Fortress; teams outside 1 to 4 have no allies.
bool TeamsAllied(int32_t firstTeam, int32_t secondTeam);
