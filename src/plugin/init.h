// Attach-time set-up and map start.
#pragma once

#include "sdk/sdk.h"

// Announces the plug-in, registers its cvars and server commands, sets the
// start values and selects the mod handler. Once per load, from Meta_Attach.
void InitPlugin();

// Map-start work, run when the world entity spawns.
void StartMap();

// The Spawn pre hook: the world entity's spawn starts the map.
int Spawn(edict_t* entity);
