// The mod rules: one handler class per supported mod, each answering the
// questions of laser/mod_rules.h. None holds state of its own.
#pragma once

#include <cstdint>

#include "laser/mod_rules.h"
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

// Sides by player model. Side 0 means the model does not tell; such a player
// counts as a teammate of everyone.
class CMOD_CounterStrike final : public CBaseMODHandler {
public:
    bool MayShowLaser(PlayerSlot* slot) override;
    int32_t SideOf(const PlayerSlot& slot) override;
    bool SameSide(int32_t first, int32_t second) override;
    static int SideOf(const char* model);
};

class CMOD_OP4CTF final : public CBaseMODHandler {
public:
    bool MayShowLaser(PlayerSlot* slot) override;
    int32_t SideOf(const PlayerSlot& slot) override;
    bool SameSide(int32_t first, int32_t second) override;
    static int SideOf(const char* model);
};

// Sides are team numbers, with the map's alliances.
class CMOD_TFC final : public CBaseMODHandler {
public:
    bool MayShowLaser(PlayerSlot* slot) override;
    int32_t SideOf(const PlayerSlot& slot) override;
    bool SameSide(int32_t first, int32_t second) override;
};

// Sides are team numbers.
class CMOD_DOD final : public CBaseMODHandler {
public:
    bool MayShowLaser(PlayerSlot* slot) override;
    int32_t SideOf(const PlayerSlot& slot) override;
    bool SameSide(int32_t first, int32_t second) override;
};

class CMOD_NS final : public CBaseMODHandler {
public:
    bool MayShowLaser(PlayerSlot* slot) override;
    int32_t SideOf(const PlayerSlot& slot) override;
    bool SameSide(int32_t first, int32_t second) override;
};

// Alliance test for Team Fortress; teams outside 1 to 4 have no allies.
bool TeamsAllied(int32_t firstTeam, int32_t secondTeam);
