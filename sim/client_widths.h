// How wide a client draws a laser's beam, and the verdict on a weapon's beam
// that emberline-sim gives the admin (and an INI check can give the same).
// The client receives a beam's scale as one byte of the entity's update and
// draws the beam scale / 10 units wide: the fraction is lost and a scale past
// 255 would wrap to its low 8 bits. Width 10 draws one unit, like the
// tripmine's laser.
//   sim::ClientBeam b = sim::BeamOnClient(300.0f);        // wire 44, units 4.4, wrapped
//   std::string w = sim::BeamWidthWarning(7, 3, 1.0f);    // "weapon 7: 7_width 3 x ..."
#pragma once

#include <string>

#include "laser/effect_entity.h"

namespace sim {

// A beam drawn thinner than this is lost a few steps away.
constexpr double kThinBeamUnits = 0.5;
// The plug-in sends a wider beam scale as the widest a byte holds.
using ::kWidestBeamScale;

struct ClientBeam {
    int wire = 0;          // the byte the client receives
    double units = 0.0;    // the width the client draws: wire / 10
    bool wrapped = false;  // the byte is not the scale cut to a whole number
    bool thin() const { return units < kThinBeamUnits; }
};

ClientBeam BeamOnClient(float scale);

// A weapon's beam at a beam size: the plug-in sets width × beam size (in
// single precision), at most kWidestBeamScale.
struct WeaponBeam {
    float product = 0.0f;    // width × emberline_beamsize
    ClientBeam sent;         // the beam as the plug-in sends it
    ClientBeam unlimited;    // the product as it would arrive without the plug-in's limit
};

WeaponBeam BeamOfWeapon(int width, float beamSize);

// One line for a weapon whose beam a client draws thinner than half a unit
// or that would wrap, naming the weapon and the key or cvar to change; ""
// when the beam is fine.
std::string BeamWidthWarning(int weapon, int width, float beamSize);

}  // namespace sim
