// The server switches: the plug-in's cvars and the snapshot of their values
// that the per-frame code reads. The snapshot is refreshed by the switch
// poll; nothing in a per-frame or per-entity path reads a cvar.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "sdk/sdk.h"

struct LaserSettings {
    float beamSize;
    float dotSize;
    bool lasersOn;
    bool dotOn;
    bool beamOn;
    bool enemySees;
    bool allowSetOff;
    bool showOwnBeam;
    bool showOwnDot;
    bool fixOwnPosition;
    int32_t debugLevel;
    // How far from a viewer another player's laser is still sent, in units;
    // 0 for no limit (what any value not above 0 reads as).
    float maxDistance;
    // maxDistance is above 0: the packing's one test of the reach, a byte.
    bool limitDistance;
    // How far a laser may move, seen from a viewer's eye, before the viewer
    // is sent the move: degrees as the cvar says (0: every move is sent), and
    // the squared sine of that angle, which the packing compares against.
    float moveThreshold;
    float moveLimit;
};

extern EMB_INTERNAL LaserSettings g_Settings;

// The records followed by an all-zero record that ends the table. New cvars
// go after emberline_version, so the first 14 keep their order.
constexpr int kCvarCount = 19;
extern cvar_t g_Cvars[kCvarCount + 1];

// Cvar names, shared by the table, the poll and the chat replies.
namespace cvarname {
constexpr const char* kOn = "emberline_on";
constexpr const char* kFixOwnPosition = "emberline_fix_own_position";
constexpr const char* kEnemySees = "emberline_enemysees";
constexpr const char* kBeam = "emberline_beam";
constexpr const char* kBeamSize = "emberline_beamsize";
constexpr const char* kShowOwnBeam = "emberline_show_own_beam";
constexpr const char* kDot = "emberline_dot";
constexpr const char* kDotSize = "emberline_dotsize";
constexpr const char* kShowOwnDot = "emberline_show_own_dot";
constexpr const char* kDebug = "emberline_debug";
constexpr const char* kAllowSetOff = "emberline_allowsetoff";
constexpr const char* kHidingBeams = "emberline_hidingbeams";
constexpr const char* kShowingBeams = "emberline_showingbeams";
constexpr const char* kVersion = "emberline_version";
// Whether a player may show a laser when he joins; read at each join, not at
// the poll.
constexpr const char* kLaserDefault = "emberline_laser_default";
constexpr const char* kRemember = "emberline_remember";
constexpr const char* kPlayersFile = "emberline_players_file";
constexpr const char* kMaxDistance = "emberline_maxdistance";
constexpr const char* kMoveThreshold = "emberline_move_threshold";
}  // namespace cvarname

// A switch is on when its value, truncated toward zero, is greater than 0.
// NaN and values beyond the int range are handled without undefined
// behaviour.
bool SwitchIsOn(float value);

// The value truncated toward zero, saturated to the int32 range; NaN gives 0.
int32_t TruncateToInt(double value);

// A distance cvar's value as the snapshot keeps it: itself when above 0,
// else 0 (no limit). A negative reach means nothing, and hiding every laser
// over a typed minus sign would look like a broken plug-in; NaN gives 0 too.
float DistanceLimit(float value);

// The squared sine of a move threshold in degrees, for the packing's test:
// 0 (every move is sent) for 0, a negative value or NaN; an angle past 90
// degrees counts as 90.
float MoveLimitOf(float degrees);

// Start values given at attach, before the first poll.
void ResetSettingsToStartValues();
