// StartFrame: the switch poll on its schedule, the removal of the effects the
// switches no longer allow, and the flag the packing hook reads.
#pragma once

#include "platform/platform.h"

// Server time of the next poll. 0 at load, so the first multiplayer frame
// polls; set just below the map's start time at every map start.
extern float g_NextPollTime;

// Seconds between polls while a beam or a dot is switched on.
constexpr float kSwitchPollInterval = 0.25f;

// Whether this frame's packing has lasers to filter: a multiplayer game with
// lasers on, as this frame's StartFrame found them. Neither changes between
// a StartFrame and the packing of the clients' updates that follows it, so
// the packing hook reads this one flag for every entity.
extern EMB_INTERNAL bool g_FrameHasLasers;

// At a map start: the map's first frame polls.
void PollOnFirstFrame();
