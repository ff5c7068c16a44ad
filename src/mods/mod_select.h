// Detection of the running mod from the game directory, and creation of the
// handler that answers its team questions.
#pragma once

#include <cstdint>

class CBaseMODHandler;

enum : int32_t {
    kModCounterStrike = 1,
    kModTFC = 2,
    kModDOD = 3,
    kModGearbox = 4,
    kModNS = 5,
    kModOther = 10101,
};

extern int32_t g_ModId;

// Finds g_GameDir, sets g_ModId and creates g_ModHandler. Once, at attach.
void SelectModHandler();

// A new handler for a mod id; null only when memory runs out.
CBaseMODHandler* CreateModHandler(int32_t modId);

// Replaces g_ModHandler, destroying the old one.
void ReplaceModHandler(CBaseMODHandler* handler);

// Destroys g_ModHandler (at detach).
void DestroyModHandler();
