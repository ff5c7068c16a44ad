// Mods whose sides are the engine's team numbers: Team Fortress Classic (with
// the map's alliances), Day of Defeat and Natural Selection.
#include <cstdint>

#include "laser/player_slot.h"
#include "mods/mod_handlers.h"
#include "platform/platform.h"

namespace {

int32_t TeamOf(const PlayerSlot* slot) {
    return slot->edict->v.team;
}

bool BothUsableAndSameTeam(const PlayerSlot* first, const PlayerSlot* second) {
    return IsUsableSlot(first) && IsUsableSlot(second) && TeamOf(first) == TeamOf(second);
}

}  // namespace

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
// team 1 an ally of team 3 without the reverse.
bool CMOD_TFC::IsTeammate(PlayerSlot* first, PlayerSlot* second) {
    if (!IsUsableSlot(first) || !IsUsableSlot(second))
        return false;
    const int32_t firstTeam = TeamOf(first);
    const int32_t secondTeam = TeamOf(second);
    return firstTeam == secondTeam || TeamsAllied(firstTeam, secondTeam);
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
