#include "config/switch_poll.h"

#include "config/settings.h"
#include "platform/platform.h"

bool g_ForeignLaserCvarFound[kForeignLaserCvarCount] = {};

namespace {

// Another laser plug-in that may run beside this one; two sets of lasers on
// one server would draw every laser twice.
constexpr const char* kForeignLaserCvars[kForeignLaserCvarCount] = {"glowstreak_on", "glowstreak_beam",
                                                                     "glowstreak_dot"};

// Only the cvars found at the last look-up are set: asking for a missing one
// at every poll is what some engines warn about on every call.
void SwitchOffForeignLasers() {
    for (int i = 0; i < kForeignLaserCvarCount; ++i)
        if (g_ForeignLaserCvarFound[i])
            g_engfuncs.pfnCVarSetString(kForeignLaserCvars[i], "0");
}

bool ReadSwitch(const char* name) {
    return SwitchIsOn(g_engfuncs.pfnCVarGetFloat(name));
}

void ReadSwitches() {
    g_Settings.beamSize = g_engfuncs.pfnCVarGetFloat(cvarname::kBeamSize);
    g_Settings.dotSize = g_engfuncs.pfnCVarGetFloat(cvarname::kDotSize);
    g_Settings.debugLevel = TruncateToInt(g_engfuncs.pfnCVarGetFloat(cvarname::kDebug));
    g_Settings.lasersOn = ReadSwitch(cvarname::kOn);
    g_Settings.beamOn = ReadSwitch(cvarname::kBeam);
    g_Settings.dotOn = ReadSwitch(cvarname::kDot);
    g_Settings.allowSetOff = ReadSwitch(cvarname::kAllowSetOff);
    g_Settings.showOwnBeam = ReadSwitch(cvarname::kShowOwnBeam);
    g_Settings.showOwnDot = ReadSwitch(cvarname::kShowOwnDot);
    g_Settings.fixOwnPosition = ReadSwitch(cvarname::kFixOwnPosition);
    g_Settings.enemySees = ReadSwitch(cvarname::kEnemySees);
    g_Settings.maxDistance = DistanceLimit(g_engfuncs.pfnCVarGetFloat(cvarname::kMaxDistance));
    g_Settings.limitDistance = g_Settings.maxDistance > 0.0f;
    g_Settings.moveThreshold = g_engfuncs.pfnCVarGetFloat(cvarname::kMoveThreshold);
    g_Settings.moveLimit = MoveLimitOf(g_Settings.moveThreshold);

    // With nothing to draw the per-frame hooks can stand aside altogether;
    // the cvar itself keeps its value.
    if (!g_Settings.beamOn && !g_Settings.dotOn)
        g_Settings.lasersOn = false;
}

}  // namespace

void FindForeignLaserCvars() {
    for (int i = 0; i < kForeignLaserCvarCount; ++i)
        g_ForeignLaserCvarFound[i] = g_engfuncs.pfnCVarGetPointer(kForeignLaserCvars[i]) != nullptr;
}

void PollSwitches() {
    SwitchOffForeignLasers();
    ReadSwitches();
}
