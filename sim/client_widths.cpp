/*
 * Works out how wide a weapon's beam appears on a client and words a warning when the settings
 * give a poor result. Width times beam size is the scale, which is converted twice: once capped,
 * as it is sent, and once uncapped, to show what the cap prevents. The warning is built from both.
 */
#include "client_widths.h"

#include "client_delta.h"
#include "number_text.h"

namespace sim {

namespace {

// "44 (a beam 4.4 units wide)"
std::string Drawn(const ClientBeam& b) {
    return std::to_string(b.wire) + " (a beam " + Fixed("%.1f", b.units) + " units wide)";
}

}  // namespace

ClientBeam BeamOnClient(float scale) {
    ClientBeam b;
    b.wire = static_cast<int>(host::DeltaFloatBits(scale, host::kBeamScaleDelta));
    // The wire number counts tenths of a unit: 44 is 4.4 units.
    b.units = b.wire / 10.0;
    // The byte holds 0 to 255: a scale whose whole part lies outside (or
    // that is no number) arrives as some other number.
    b.wrapped = !(scale > -1.0f && scale < kWidestBeamScale + 1.0f);
    return b;
}

WeaponBeam BeamOfWeapon(int width, float beamSize) {
    WeaponBeam w;
    w.product = static_cast<float>(width) * beamSize;
    // The cap works at the top only. A negative product, or one that is no number, passes through
    // and shows up as wrapped.
    w.sent = BeamOnClient(w.product > kWidestBeamScale ? kWidestBeamScale : w.product);
    w.unlimited = BeamOnClient(w.product);
    return w;
}

std::string BeamWidthWarning(int weapon, int width, float beamSize) {
    const WeaponBeam w = BeamOfWeapon(width, beamSize);
    const std::string key = std::to_string(weapon) + "_width";
    const std::string head = "weapon " + std::to_string(weapon) + ": " + key + " " + std::to_string(width) +
                             " x emberline_beamsize " + Fixed("%g", beamSize) + " is a beam scale of " +
                             Fixed("%g", w.product);
    // Tested first because a capped product cannot wrap: what is caught here is too low or no
    // number, hence the advice to use positive values.
    if (w.sent.wrapped)
        return head + ", which a client receives as " + Drawn(w.sent) + "; give emberline_beamsize and " + key +
               " positive values";
    // A product of 255.5 gives no warning here, as its whole part still fits; 256 does.
    if (w.unlimited.wrapped)
        return head + ", past the 255 a client can receive: it would arrive as " +
               std::to_string(w.unlimited.wire) + "; the plug-in sends " + Drawn(w.sent) + "; lower " + key +
               " or emberline_beamsize";
    if (w.sent.thin())
        return head + ": a client draws it " + Fixed("%.1f", w.sent.units) +
               " units wide, thinner than half a unit (width 10 draws one unit); raise " + key +
               " or emberline_beamsize";
    return std::string();
}

}  // namespace sim
