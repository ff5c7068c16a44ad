// The last component of the engine's game directory (such as "cstrike").
// Found once at attach by the mod detection; the configuration loader builds
// its paths and section name from it.
#pragma once

// Owned heap text of at most 255 characters; null before detection.
extern char* g_GameDir;
