// Mods whose sides are the engine's team numbers: Team Fortress Classic (with
// the map's alliances), Day of Defeat and Natural Selection.
#include <cstdint>

#include "laser/player_slot.h"
#include "mods/mod_handlers.h"
#include "mods/same_team.h"
#include "platform/platform.h"

namespace {

int32_t TeamOf(const PlayerSlot* slot) {
    return slot->edict->v.team;
}

}  // namespace

namespace {

bool UsableKnowing(const PlayerSlot* slot, const edict_t* present) {
    if (slot == nullptr || !slot->active)
        return false;
    return (present != nullptr && slot->edict == present) || !IsMissingEntity(slot->edict);
}

}  // namespace

bool BothSlotsUsable(const PlayerSlot* first, const PlayerSlot* second, const edict_t* present) {
    return UsableKnowing(first, present) && UsableKnowing(second, present);
}

// Only teams 1 to 4 have masks; any other team number (spectators, 0, or a
// mod's own extra teams) has no allies and is nobody's ally, so the lookup
// never leaves the four masks.
bool TeamsAllied(int32_t firstTeam, int32_t secondTeam) {
    if (firstTeam < 1 || firstTeam > 4 || secondTeam < 1 || secondTeam > 4)
        return false;
    const uint32_t mask = static_cast<uint32_t>(g_TeamAllies[firstTeam - 1]);
    return ((mask >> (secondTeam - 1)) & 1u) != 0;
}

// The alliance is the first player's view of the second: a map may make
// team 1 an ally of team 3 without the reverse. As for the plain team rule,
// the teams are compared before the engine's world test.
bool CMOD_TFC::IsTeammate(PlayerSlot* first, PlayerSlot* second) {
    const edict_t* a = HeldEntity(first);
    const edict_t* b = HeldEntity(second);
    if (a == nullptr || b == nullptr)
        return false;
    const int32_t firstTeam = a->v.team;
    const int32_t secondTeam = b->v.team;
    return (firstTeam == secondTeam || TeamsAllied(firstTeam, secondTeam)) && BothSlotsUsable(first, second);
}

bool CMOD_TFC::MayShowLaser(PlayerSlot*) {
    return true;
}

bool CMOD_DOD::IsTeammate(PlayerSlot* first, PlayerSlot* second) {
    return BothUsableAndSameTeam(first, second);
}

bool CMOD_DOD::MayShowLaser(PlayerSlot*) {
    return true;
}

bool CMOD_NS::IsTeammate(PlayerSlot* first, PlayerSlot* second) {
    return BothUsableAndSameTeam(first, second);
}

// Team 0 is the ready room; the commander looks down on the map from his
// chair and holds no weapon.
bool CMOD_NS::MayShowLaser(PlayerSlot* slot) {
    return IsUsableSlot(slot) && TeamOf(slot) != 0 && !EqualsIgnoringCase(PlayerModel(slot), "commander");
}
