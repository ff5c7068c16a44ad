// The last component of the engine's game directory (such as "cstrike"),
// which names the running mod. Asked of the engine once, at attach, by the
// mod detection; the configuration loader builds its paths and section name
// from it.
#pragma once

// Text of at most 255 characters that lives as long as the library; null
// before FindGameDir.
extern char* g_GameDir;

// Asks the engine for its game directory and keeps its last component in
// g_GameDir.
void FindGameDir();
