// Attach-time set-up and map start.
#pragma once

// Announces the plug-in, registers its cvars and server commands, sets the
// start values and selects the mod handler. Once per load, from Meta_Attach.
void InitPlugin();

// Map-start work, run by the Spawn hook when the world entity spawns.
void StartMap();
