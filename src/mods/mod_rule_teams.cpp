// Mods whose sides are the engine's team numbers: Team Fortress Classic (with
// the map's alliances), Day of Defeat and Natural Selection.
#include <cstdint>

#include "laser/player_slot.h"
#include "mods/map_detection.h"
#include "mods/mod_rule_classes.h"
#include "platform/platform.h"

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
// team 1 an ally of team 3 without the reverse. The masks are read now: they
// are the map's (and kNoSide lies outside the four teams that have one).
bool CMOD_TFC::SameSide(int32_t first, int32_t second) {
    return CSidesByTeam::SameSide(first, second) || TeamsAllied(first, second);
}

// Team 0 is the ready room; the commander looks down on the map from his
// chair and holds no weapon.
bool CMOD_NS::MayShowLaser(PlayerSlot* slot) {
    return IsUsableSlot(slot) && CSidesByTeam::SideOf(*slot) != 0 &&
           !EqualsIgnoringCase(UsableSlotModel(slot), "commander");
}
