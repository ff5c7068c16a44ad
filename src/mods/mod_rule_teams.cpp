// Mods whose sides are the engine's team numbers: Team Fortress Classic (with
// the map's alliances), Day of Defeat and Natural Selection.
#include <cstdint>

#include "laser/player_slot.h"
#include "mods/map_detection.h"
#include "mods/mod_rule_classes.h"
#include "platform/platform.h"

namespace {

int32_t TeamOf(const PlayerSlot* slot) {
    return slot->edict->v.team;
}

// The team-number rule: both players usable and on one team.
bool SameTeam(int32_t first, int32_t second) {
    return first != kNoSide && first == second;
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

// A team number is its own side. (The one number that cannot be, INT32_MIN,
// is taken for "not usable": such a player is nobody's teammate.)
int32_t CMOD_TFC::SideOf(const PlayerSlot& slot) {
    return TeamOf(&slot);
}

// The alliance is the first player's view of the second: a map may make
// team 1 an ally of team 3 without the reverse. The masks are read now: they
// are the map's (and kNoSide lies outside the four teams that have one).
bool CMOD_TFC::SameSide(int32_t first, int32_t second) {
    return SameTeam(first, second) || TeamsAllied(first, second);
}

bool CMOD_TFC::MayShowLaser(PlayerSlot*) {
    return true;
}

int32_t CMOD_DOD::SideOf(const PlayerSlot& slot) {
    return TeamOf(&slot);
}

bool CMOD_DOD::SameSide(int32_t first, int32_t second) {
    return SameTeam(first, second);
}

bool CMOD_DOD::MayShowLaser(PlayerSlot*) {
    return true;
}

int32_t CMOD_NS::SideOf(const PlayerSlot& slot) {
    return TeamOf(&slot);
}

bool CMOD_NS::SameSide(int32_t first, int32_t second) {
    return SameTeam(first, second);
}

// Team 0 is the ready room; the commander looks down on the map from his
// chair and holds no weapon.
bool CMOD_NS::MayShowLaser(PlayerSlot* slot) {
    return IsUsableSlot(slot) && TeamOf(slot) != 0 && !EqualsIgnoringCase(PlayerModel(slot), "commander");
}
