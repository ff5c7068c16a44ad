// Whether a player shows a laser now, and if not, why: what an admin asks
// when someone sees no laser. Read by the console commands only, never in a
// per-frame path; the per-frame update keeps its own, cheaper order of the
// same tests (player_post_think.cpp).
#pragma once

#include <cstdint>

#include "laser/player_slot.h"

// In the order an admin asks: the first that applies is the answer.
enum class LaserState : uint8_t {
    kShows,          // his beam and dot, as the switches want them, exist
    kDead,           // not alive (dead, dying, or not targetable)
    kNoLaserWeapon,  // no weapon yet, or one whose profile has no laser
    kModRule,        // the mod's rule says no (a commander, the ready room)
    kSwitchedOff,    // emberline_on, or beam and dot both off; or no multiplayer game
    kNotAllowed,     // an admin turned his laser off (emberline_player, emberline_laser_default)
    kWaiting,        // everything says yes; the entity is not there yet
};

// For an active slot, as the last poll's switches and his state say now.
// May ask the mod's rule, which may ask the engine.
LaserState LaserStateOf(PlayerSlot& slot);

// The word the status table prints.
const char* LaserStateText(LaserState state);
