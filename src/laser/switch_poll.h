// The switch poll run from StartFrame: refreshes g_Settings from the cvars
// and removes the effects the switches no longer allow.
#pragma once

// Server time of the next poll. 0 at load, so the first multiplayer frame
// polls; set just below the map's start time at every map start.
extern float g_NextPollTime;

// Seconds between polls while a beam or a dot is switched on.
constexpr float kSwitchPollInterval = 0.25f;
