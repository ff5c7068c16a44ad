#include "config/settings.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr int kFlagsPlain = FCVAR_EXTDLL;
constexpr int kFlagsText = FCVAR_EXTDLL | FCVAR_PRINTABLEONLY;
constexpr int kFlagsVersion = FCVAR_SERVER | FCVAR_EXTDLL;
}  // namespace

// The engine keeps pointers to these records and fills their value and link
// fields at registration, so they live as long as the library.
cvar_t g_Cvars[kCvarCount + 1] = {
    {cvarname::kOn, "1", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kFixOwnPosition, "1", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kEnemySees, "0", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kBeam, "1", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kBeamSize, "1", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kShowOwnBeam, "0", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kDot, "1", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kDotSize, "0.5", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kShowOwnDot, "1", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kDebug, "0", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kAllowSetOff, "1", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kHidingBeams, "Hiding emberlines (other people still can see your beam)", kFlagsText, 0.0f,
     nullptr},
    {cvarname::kShowingBeams, "Showing emberlines", kFlagsText, 0.0f, nullptr},
    {cvarname::kVersion, EMBERLINE_VERSION, kFlagsVersion, 0.0f, nullptr},
    {cvarname::kLaserDefault, "1", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kRemember, "0", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kPlayersFile, "addons/emberline/emberline_players.txt", kFlagsText, 0.0f, nullptr},
    {cvarname::kMaxDistance, "0", kFlagsPlain, 0.0f, nullptr},
    {cvarname::kMoveThreshold, "0.05", kFlagsPlain, 0.0f, nullptr},
    {nullptr, nullptr, 0, 0.0f, nullptr},
};

// Statically the same as the start values, so even code that runs before
// attach finishes sees a sane snapshot.
LaserSettings g_Settings = {
    1.0f,   // beamSize
    1.0f,   // dotSize
    true,   // lasersOn
    true,   // dotOn
    true,   // beamOn
    false,  // enemySees
    true,   // allowSetOff
    false,  // showOwnBeam
    true,   // showOwnDot
    true,   // fixOwnPosition
    0,      // debugLevel
    0.0f,   // maxDistance
    false,  // limitDistance
    0.0f,   // moveThreshold
    0.0f,   // moveLimit
};

// Truncating toward zero and asking for more than 0 is the same as asking for
// at least 1, and the comparison is defined for every float: NaN is off,
// +inf and huge values are on (as if saturated to INT32_MAX), -inf is off.
// No float-to-int conversion happens, so nothing here can overflow.
bool SwitchIsOn(float value) {
    return value >= 1.0f;
}

int32_t TruncateToInt(double value) {
    if (value != value)
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

float DistanceLimit(float value) {
    return value > 0.0f ? value : 0.0f;
}

float MoveLimitOf(float degrees) {
    // Written as "not greater" so that NaN is off too.
    if (!(degrees > 0.0f))
        return 0.0f;
    const double kRightAngle = 90.0;
    const double radians = (degrees < kRightAngle ? degrees : kRightAngle) * (3.14159265358979323846 / 180.0);
    const double sine = std::sin(radians);
    return static_cast<float>(sine * sine);
}

void ResetSettingsToStartValues() {
    g_Settings.beamSize = 1.0f;
    // Not the cvar's default 0.5: until the first poll the dot is full size.
    g_Settings.dotSize = 1.0f;
    g_Settings.lasersOn = true;
    g_Settings.beamOn = true;
    g_Settings.dotOn = true;
    g_Settings.allowSetOff = true;
    g_Settings.showOwnDot = true;
    g_Settings.fixOwnPosition = true;
    g_Settings.enemySees = false;
    g_Settings.showOwnBeam = false;
    g_Settings.debugLevel = 0;
    g_Settings.maxDistance = 0.0f;
    g_Settings.limitDistance = false;
    // Until the first poll every move is sent.
    g_Settings.moveThreshold = 0.0f;
    g_Settings.moveLimit = 0.0f;
}
