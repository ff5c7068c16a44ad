#include "laser/laser_state.h"

#include "platform/platform.h"

void ResetLaserState() {
    g_BeamModelIndex = 0;
    g_EffectNames = EffectNames();
}

void StartLaserMap() {
    // Stock engines keep the very pointer handed to the precache for the
    // rest of the map, and SetModel compares against it: hand them strings
    // they own, which outlive this library should it be unloaded by force.
    AllocateEffectNames();
    g_BeamModelIndex = g_engfuncs.pfnPrecacheModel(STRING(g_EffectNames.beamSprite));
    g_engfuncs.pfnPrecacheModel(STRING(g_EffectNames.dotSprite));
    ResetPlayerSlots();
    PollOnFirstFrame();
}
