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

// A new handler for a mod id; null only when memory runs out. Handlers are
// released only through ReplaceModHandler and DestroyModHandler.
CBaseMODHandler* CreateModHandler(int32_t modId);

// The capture-the-flag handler of Opposing Force, made only when a map says
// it is a capture-the-flag map. Null only when memory runs out.
CBaseMODHandler* CreateCtfModHandler();

// Replaces g_ModHandler, destroying the old one. Null is accepted and leaves
// g_ModHandler null until the next replacement.
void ReplaceModHandler(CBaseMODHandler* handler);

// Destroys g_ModHandler (at detach).
void DestroyModHandler();
