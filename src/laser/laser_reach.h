// How far another player's laser is sent: the admin's reach
// (emberline_maxdistance) against the nearest point of the laser, its beam
// from the aimed point back to the gun and its dot on the aimed point.
#pragma once

#include "laser/player_slot.h"

// Whether every point of `owner`'s laser, of the beam and the dot his
// handlers hold, lies farther than `reach` (above 0) from the viewer's
// `eye` (the frame's, found once per client).
// Only a distance known to be farther says yes: NaN anywhere keeps the
// laser, as it was sent before there was a reach.
bool IsBeyondReach(const Vector& eye, const PlayerSlot& owner, float reach);
