/*
 * Tests the conditions for a laser in a fixed order, so that the first one that fails becomes the
 * answer, and turns that answer into the short text an admin reads.
 */
#include "laser/laser_status.h"

#include "config/settings.h"
#include "config/weapon_profiles.h"
#include "laser/mod_rules.h"
#include "platform/platform.h"

LaserState LaserStateOf(PlayerSlot& slot) {
    if (!slot.IsAlive())
        return LaserState::kDead;
    // The range tests must come before the lookup: a weaponId of -1 ends here without indexing
    // g_WeaponProfiles, while kMaxWeaponId itself is still a valid index.
    if (slot.weaponId < 0 || slot.weaponId > kMaxWeaponId || !g_WeaponProfiles[slot.weaponId].enabled)
        return LaserState::kNoLaserWeapon;
    // No handler counts as permission, just as in UpdateLaser.
    if (g_ModHandler != nullptr && !g_ModHandler->MayShowLaser(&slot))
        return LaserState::kModRule;
    if (!IsMultiplayer() || !g_Settings.lasersOn)
        return LaserState::kSwitchedOff;
    if (!slot.laserAllowed)
        return LaserState::kNotAllowed;
    // The update creates what a switch wants; past the creation budget (or
    // before his first frame) it is not there yet.
    if ((g_Settings.beamOn && !slot.beam.HasEntity()) || (g_Settings.dotOn && !slot.dot.HasEntity()))
        return LaserState::kWaiting;
    return LaserState::kShows;
}

const char* LaserStateText(LaserState state) {
    switch (state) {
    case LaserState::kShows:
        return "shows";
    case LaserState::kDead:
        return "not alive";
    case LaserState::kNoLaserWeapon:
        return "weapon no laser";
    case LaserState::kModRule:
        return "mod rule";
    case LaserState::kSwitchedOff:
        return "switched off";
    case LaserState::kNotAllowed:
        return "not allowed";
    case LaserState::kWaiting:
        return "waiting entity";
    }
    // Reached only by a value that is no enumerator; all seven return above.
    return "?";
}
