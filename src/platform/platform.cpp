/*
 * Stores the engine's function table as a copy but the rest as bare pointers, whose targets must
 * therefore outlive their use.
 */
#include "platform/platform.h"

#include <cstring>

enginefuncs_t g_engfuncs;
globalvars_t* gpGlobals = nullptr;
mutil_funcs_t* gpMetaUtilFuncs = nullptr;
meta_globals_t* gpMetaGlobals = nullptr;
gamedll_funcs_t* gpGamedllFuncs = nullptr;
plid_t g_Plid = nullptr;

void TakeEngineFunctions(const enginefuncs_t* engineFunctions, globalvars_t* globals) {
    // Reads sizeof(enginefuncs_t) bytes unconditionally, so the source must be non-null and at
    // least that long.
    memcpy(&g_engfuncs, engineFunctions, sizeof(enginefuncs_t));
    gpGlobals = globals;
}

void TakeMetaUtilFuncs(mutil_funcs_t* utilFuncs, plid_t identity) {
    gpMetaUtilFuncs = utilFuncs;
    g_Plid = identity;
}

void TakeMetaGlobals(meta_globals_t* metaGlobals) {
    gpMetaGlobals = metaGlobals;
}

void TakeGamedllFuncs(gamedll_funcs_t* gamedllFuncs) {
    gpGamedllFuncs = gamedllFuncs;
}
