// Where a player looks and stands at a given time: the aim keys of the scenario,
// interpolated. Between two look-at points the point itself moves in a
// straight line (a dot sweeping along a wall); any other pair turns the
// view angles, the yaw the short way round.
#pragma once

#include <vector>

#include "scenario.h"

namespace sim {

// (pitch, yaw, 0) in degrees, positive pitch looking down, as v_angle holds
// them. Before the first key the first one holds, after the last the last.
// No keys: straight along +x.
Vector ViewAnglesAt(const std::vector<AimKey>& keys, double time, const Vector& eye);

// The body's centre: the player's origin at time 0 and then each walk key
// in turn, in straight lines; after the last key the last one holds.
Vector OriginAt(const PlayerDef& player, double time);

// The angles that look from `eye` at `point`.
Vector AnglesToward(const Vector& eye, const Vector& point);

}  // namespace sim
