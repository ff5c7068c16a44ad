// What only the map tells, found while its entities receive their
// key/values (the KeyValue hook) and forgotten when it ends
// (ServerDeactivate).
#pragma once

#include <cstdint>

#include "sdk/sdk.h"

// Team Fortress alliances, one bit mask of allied teams for each of the
// teams 1 to 4. Kept across maps: a map that sets none plays with the
// previous map's alliances.
extern int32_t g_TeamAllies[4];
// The map's first info_tfdetect entity, whose keys carry the alliances.
extern edict_t* g_TfDetectEntity;
// Whether the Opposing Force map is played as capture-the-flag.
extern bool g_CtfMode;
