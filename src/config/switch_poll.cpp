#include "config/switch_poll.h"

#include "config/settings.h"
#include "platform/platform.h"

namespace {

// Another laser plug-in that may run beside this one; two sets of lasers on
// one server would draw every laser twice.
constexpr const char* kForeignLaserCvars[] = {"glowstreak_on", "glowstreak_beam",
                                               "glowstreak_dot"};

void SwitchOffForeignLasers() {
    for (const char* name : kForeignLaserCvars)
        if (g_engfuncs.pfnCVarGetPointer(name) != nullptr)
            g_engfuncs.pfnCVarSetString(name, "0");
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
    g_Settings.moveThreshold = g_engfuncs.pfnCVarGetFloat(cvarname::kMoveThreshold);
    g_Settings.moveLimit = MoveLimitOf(g_Settings.moveThreshold);

    // With nothing to draw the per-frame hooks can stand aside altogether;
    // the cvar itself keeps its value.
    if (!g_Settings.beamOn && !g_Settings.dotOn)
        g_Settings.lasersOn = false;
}

}  // namespace

void PollSwitches() {
    SwitchOffForeignLasers();
    ReadSwitches();
}
