// The last component of the engine's game directory (such as "cstrike").
// Found once at attach by the mod detection; the configuration loader builds
// its paths and section name from it.
#pragma once

// Text of at most 255 characters that lives as long as the library; null
// before detection.
extern char* g_GameDir;
